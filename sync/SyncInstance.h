#pragma once
#include "platform/sys/InstanceLock.h"

#include <QLocalServer>
#include <QObject>
#include <optional>

// The single instance: the lock "KvironSyncMutexFlag" and a local socket on
// which a later start asks the running one to open its dialog.
class SyncInstance : public QObject
{
    Q_OBJECT
public:
    // The argument that opens the dialog (at once, or in the running instance).
    static QString settingsArgument() { return QStringLiteral("--settings"); }

    // Empty when another instance runs. The lock of the answer may refuse the start
    // (ui::startRefused); such an instance takes no requests.
    static std::unique_ptr<SyncInstance> acquire();
    // Asks the running instance to open its dialog; false when none answered.
    static bool requestSettings();

    static QString socketPath();

    const sys::InstanceLock &lock() const { return lock_; }

signals:
    void settingsRequested();

private:
    explicit SyncInstance(sys::InstanceLock lock);
    sys::InstanceLock lock_;
    QLocalServer server_;
};
