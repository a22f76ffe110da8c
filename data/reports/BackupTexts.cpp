/*
 * Turns the engine's backup output into Russian status texts. Each verbose line is matched against
 * a table-name pattern or a record-count pattern. An error message is looked up in a small table
 * of known engine phrases, and when none matches, the engine's own words are used.
 */
#include "data/reports/BackupTexts.h"

#include <QRegularExpression>

namespace backup {

QString progressText(const QString &engineLine)
{
    static const QRegularExpression tableData(QStringLiteral("writing data for table (\\S+)"));
    static const QRegularExpression records(QStringLiteral("^\\s*(\\d+) records written"));
    QString line = engineLine.trimmed();
    // The "gbak:" tag is removed after trimming. "gbak:   20000 records written" becomes "   20000
    // records written", and the record pattern allows those leading spaces.
    if (line.startsWith(QLatin1String("gbak:")))
        line.remove(0, 5);
    if (const auto m = tableData.match(line); m.hasMatch())
        return QStringLiteral("Резервная копия: таблица %1").arg(m.captured(1));
    if (const auto m = records.match(line); m.hasMatch())
        return QStringLiteral("Резервная копия: записано строк: %1").arg(m.captured(1));
    return QStringLiteral("Создание резервной копии…");
}

QString failureText(const QString &backupFile, const QString &engineMessage)
{
    static const struct
    {
        const char *engine; // a part of the engine's text
        const char *reason;
    } reasons[] = {
        {"free disk space exhausted", "на диске не осталось места"},
        {"No space left on device", "на диске не осталось места"},
        {"cannot open backup file", "файл не удалось создать: нет папки или прав на запись в нее"},
        {"Permission denied", "нет прав на запись в папку файла"},
        {"user name and password are not defined", "неверное имя пользователя или пароль базы данных"},
        {"Unable to complete network request", "сервер базы данных недоступен"},
        {"I/O error during \"open\"", "файл базы данных не найден или недоступен"},
    };
    QString reason;
    // Matching ignores case, and the first entry in table order wins. For example, a message
    // containing "permission denied" gives the reason about write rights.
    for (const auto &r : reasons) {
        if (engineMessage.contains(QLatin1String(r.engine), Qt::CaseInsensitive)) {
            reason = QString::fromUtf8(r.reason);
            break;
        }
    }
    // An unknown message is quoted with its whitespace collapsed to single spaces.
    if (reason.isEmpty())
        reason = QStringLiteral("сервер базы данных сообщил: %1").arg(engineMessage.simplified());
    return QStringLiteral("%1 в файле %2: %3.").arg(BackupFailedText, backupFile, reason);
}

}
