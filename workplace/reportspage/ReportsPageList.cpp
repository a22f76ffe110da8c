/*
 * Lists the report-page titles in a folder by cutting the fixed prefix and the ".fr3" suffix off
 * matching file names. It also builds a title's file path back through the templates-folder
 * helper.
 */
#include "workplace/reportspage/ReportsPageList.h"
#include "data/reports/TemplatesFolder.h"

#include <QDir>

QStringList reportsPageTitles(const QString &folder)
{
    QStringList titles;
    const QString suffix = QStringLiteral(".fr3");
    const QStringList files =
        QDir(folder).entryList({ReportsPagePrefix + QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &name : files) {
        // The name filter ignores case, so the prefix is checked again here with case while the
        // suffix may be in any case. The title is what lies between them: prefix + "Смена.FR3"
        // gives "Смена".
        if (name.startsWith(ReportsPagePrefix) && name.endsWith(suffix, Qt::CaseInsensitive))
            titles << name.mid(ReportsPagePrefix.size(), name.size() - ReportsPagePrefix.size() - suffix.size());
    }
    return titles;
}

QString reportsPageFile(const QString &folder, const QString &title)
{
    return reports::templatePath(folder, ReportsPagePrefix + title + QStringLiteral(".fr3"));
}
