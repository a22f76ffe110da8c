#pragma once
#include <QDateTime>
#include <QString>

class QListWidget;

// A log line: "HH:mm MM.dd.yyyy: " and the text.
QString logLine(const QDateTime &when, const QString &text);

// The on-screen log: lines appended to the list, the new one selected; never
// trimmed, no file.
class SyncLog
{
public:
    explicit SyncLog(QListWidget &list) : list_(list) {}
    void AddLog(const QString &text);

private:
    QListWidget &list_;
};
