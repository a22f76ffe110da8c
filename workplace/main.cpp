#include "workplace/app/DeskApplication.h"
#include "workplace/main/DeskStartUp.h"
#include "workplace/main/UMainForm.h"

#include "data/ui/grid/UEditTableProperties.h"

#include "platform/sys/InstanceLock.h"
#include "platform/sys/TerminationSignals.h"

#include "platform/ui/HandlerGuard.h"
#include "platform/ui/StartRefusal.h"

#include <QLocale>

int main(int argc, char **argv)
{
    // A second start ends at once and silently, before any window exists.
    const auto lock = sys::InstanceLock::tryAcquire(QStringLiteral("KvironDeskMutexFlag"));
    if (!lock)
        return 0;

    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ui::GuardedApplication app(argc, argv);
    sys::TerminationSignals::install(); // SIGTERM and SIGINT leave the loop; the database closes on the way out
    desk::setUpApplication();
    if (ui::startRefused(*lock))
        return 1;
    desk::DeskApplication application;
    desk::startApplication(application);
    const std::unique_ptr<TfrmMain> window = desk::openMainWindow(application);
    // The other windows, created hidden once each, before any input is taken.
    new TfrmEditTableProperties(window.get());
    desk::createOtherWindows(*window);
    return app.exec();
}
