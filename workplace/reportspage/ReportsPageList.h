#pragma once
#include <QStringList>

inline const QString ReportsPagePrefix = QStringLiteral("Отчеты регистратора_");

// The titles of the reports-page templates of a folder: files
// "Отчеты регистратора_" + title + ".fr3", in the order the folder lists them.
QStringList reportsPageTitles(const QString &folder);
// The template file of a title.
QString reportsPageFile(const QString &folder, const QString &title);
