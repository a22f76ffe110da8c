/*
 * Starts the exchange program. Only one copy may run at a time: a second start exits silently, and
 * when given the settings argument it first asks the running copy to open its dialog. The running
 * copy waits a start delay, then builds the hidden main form and runs the event loop until the
 * form emits quitRequested.
 */
#include "sync/ComputerId.h"
#include "sync/SyncInstance.h"
#include "sync/UMainFormObmen.h"

#include "platform/sys/ComputerName.h"
#include "platform/sys/Environment.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/TerminationSignals.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/StartRefusal.h"

#include <QApplication>
#include <QLocale>
#include <QThread>

int main(int argc, char **argv)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ui::GuardedApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // removeAll also strips the settings argument, so it never reaches options.cmdLineParams.
    const bool openSettings = arguments.removeAll(SyncInstance::settingsArgument()) > 0;

    // A second start ends at once and silently; asked to, it has the running
    // one open its dialog.
    auto instance = SyncInstance::acquire();
    if (!instance) {
        if (openSettings)
            SyncInstance::requestSettings();
        return 0;
    }
    const QString title = QStringLiteral("Параметры обмена");
    QApplication::setApplicationName(title);
    ui::setApplicationTitle(title);
    // Exits with code 1 when the start is refused for the held instance lock.
    if (ui::startRefused(instance->lock()))
        return 1;

    const auto &env = sys::Environment::current();
    // The delay comes from the environment, with a negative value clamped to 0. Without that
    // setting the program waits 10000 ms.
    QThread::msleep(env.syncStartDelayMs ? std::max(*env.syncStartDelayMs, 0) : 10000);

    sys::TerminationSignals::install();
    // The form starts hidden and works from the tray, so closing a window must not end the
    // program. Only quitRequested does.
    QApplication::setQuitOnLastWindowClosed(false);

    TfrmMainObmen::Options options;
    options.programDir = sys::programFolder();
    options.computerName = sys::computerName();
    options.computerId = computerIdOfWorkstation();
    options.cmdLineParams = arguments;
    TfrmMainObmen form(options);
    QObject::connect(&form, &TfrmMainObmen::quitRequested, &app, &QCoreApplication::quit);
    // A later start that passes the settings argument reaches this connection and opens the dialog
    // through N2Click, wrapped by ui::guard.
    QObject::connect(instance.get(), &SyncInstance::settingsRequested, &form, ui::guard([&form] { form.N2Click(); }));
    if (openSettings)
        form.N2Click();
    return app.exec();
}
