/*
 * A setting with either kind of slash is taken as a path; a bare name resolves inside the
 * templates folder.
 */
#include "data/printlist/PrintTemplatePath.h"
#include "data/reports/TemplatesFolder.h"

QString printTemplatePath(const QString &setting, const QString &templatesFolder)
{
    if (setting.contains(QLatin1Char('/')) || setting.contains(QLatin1Char('\\')))
        return setting;
    return reports::templatePath(templatesFolder, setting);
}
