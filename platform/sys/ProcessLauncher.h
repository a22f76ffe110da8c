#pragma once
#include "platform/sys/ServiceSlot.h"
#include <QList>
#include <QString>

namespace sys {

// Starts another program detached: no shell, no arguments, a given working folder.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;
    // True when the program was started.
    virtual bool startDetached(const QString &program, const QString &workingFolder) = 0;
};

class SystemProcessLauncher final : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QString &workingFolder) override;
};

// Records every start instead of starting anything.
class RecordingProcessLauncher : public ProcessLauncher
{
public:
    struct Start
    {
        QString program;
        QString workingFolder;
    };

    bool startDetached(const QString &program, const QString &workingFolder) override;

    QList<Start> starts;
    bool succeed = true; // what startDetached answers
};

using ProcessLauncherSlot = ServiceSlot<ProcessLauncher, SystemProcessLauncher>;

// The launcher of this process.
inline ProcessLauncher &processLauncher() { return ProcessLauncherSlot::get(); }

// A recording launcher installed for the lifetime of the object (tests).
using ScopedLauncherFake = ScopedFake<ProcessLauncherSlot, RecordingProcessLauncher>;

}
