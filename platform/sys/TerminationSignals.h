#pragma once

namespace sys {

// SIGTERM and SIGINT end the program through its event loop, as a normal exit: the
// handler only writes the signal's number to a pipe; on the thread of the application
// object a notifier reads it and leaves every running event loop with
// QCoreApplication::exit(0) (again until the main loop has ended), so the program's
// destructors close the database, files and devices as usual.
class TerminationSignals final
{
public:
    // Call once the QCoreApplication exists, from its thread. Returns false when the
    // pipe or a handler could not be set up (the signals then keep their default action).
    static bool install();
    // The signal that ended the program, 0 when none came.
    static int received();
};

} // namespace sys
