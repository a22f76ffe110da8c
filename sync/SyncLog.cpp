/*
 * Formats timestamped log lines and appends them to the on-screen list, keeping the newest line
 * selected and in view.
 */
#include "sync/SyncLog.h"

#include <QListWidget>

QString logLine(const QDateTime &when, const QString &text) { return when.toString(QStringLiteral("HH:mm MM.dd.yyyy")) + QStringLiteral(": ") + text; }

void SyncLog::AddLog(const QString &text)
{
    list_.addItem(logLine(QDateTime::currentDateTime(), text));
    list_.setCurrentRow(list_.count() - 1);
    list_.scrollToBottom();
}
