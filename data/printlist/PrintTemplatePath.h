#pragma once
#include <QString>

// The file of a print-list template: the setting as it is when it names a
// folder, else the file of that name in the templates folder.
QString printTemplatePath(const QString &setting, const QString &templatesFolder);

inline const QString PrintListDatasetName = QStringLiteral("Товары для печати");
inline const QString PrintListAptNameVariable = QStringLiteral("AptName");
inline const QString PrintTemplateMissingText = QStringLiteral("Печатная форма не найдена. Обратитесь в службу поддержки");
