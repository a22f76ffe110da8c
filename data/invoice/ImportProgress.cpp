/*
 * Builds the Russian texts that the progress sinks show, for a file being loaded, for the count at
 * the end of a run, and for the failures.
 */
#include "data/invoice/ImportProgress.h"
#include <QStringList>

namespace invoice {

QString loadingText(const QString &distribNum) { return QStringLiteral("Загружаю накладную ") + distribNum; }

QString loadedText(int count) { return QStringLiteral("Загружено ") + QString::number(count) + QStringLiteral(" накладных"); }

QString failuresText(const QList<ImportFailure> &failures)
{
    QStringList lines{QStringLiteral("Не удалось загрузить накладные:")};
    for (const ImportFailure &failure : failures)
        lines << failure.fileName + QStringLiteral(": ") + failure.error;
    // The lines are joined with CR LF, so three failures make four lines under the heading.
    return lines.join(QStringLiteral("\r\n"));
}

}
