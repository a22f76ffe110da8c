/*
 * Resolves the templates folder from the settings slot and joins file names onto it.
 */
#include "data/reports/TemplatesFolder.h"

#include "platform/sys/ProgramFolder.h"

#include <QRegularExpression>

QString DefaultTemplatesFolderSetting::dirFormsText() const { return sys::programFile(QStringLiteral("Forms")); }

QString reports::templatesFolder()
{
    QString folder = TemplatesFolderSlot::get().dirFormsText().trimmed();
    static const QRegularExpression driveRoot(QStringLiteral("^[A-Za-z]:[\\\\/]$"));
    // Trailing delimiters are removed one at a time, so "/opt/forms//" becomes "/opt/forms". A
    // lone "/" and a drive root such as "C:\" keep their delimiter.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) && !driveRoot.match(folder).hasMatch())
        folder.chop(1);
    return folder;
}

QString reports::templatePath(const QString &folder, const QString &fileName)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}
