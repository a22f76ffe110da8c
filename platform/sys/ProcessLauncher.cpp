/*
 * Implements the real launcher through QProcess::startDetached with no arguments, and the
 * recording one, which stores each call and answers succeed.
 */
#include "platform/sys/ProcessLauncher.h"
#include <QProcess>

namespace sys {

bool SystemProcessLauncher::startDetached(const QString &program, const QString &workingFolder) { return QProcess::startDetached(program, {}, workingFolder); }

bool RecordingProcessLauncher::startDetached(const QString &program, const QString &workingFolder)
{
    starts.append({program, workingFolder});
    return succeed;
}

}
