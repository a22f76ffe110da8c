#include "workplace/main/DeskScreens.h"
#include "workplace/osnov/UFormOsnov.h"
#include "workplace/main/UMainForm.h"
#include "workplace/naklad/UNakladQuestion.h"
#include "workplace/hotkeys/USelectHotKeys.h"

#include "data/db/UData.h"
#include "data/ui/grid/UEditTableProperties.h"

#include "platform/sys/InstanceLock.h"
#include "platform/sys/TerminationSignals.h"
#include "platform/ui/MessageService.h"

#include "platform/ui/HandlerGuard.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    // A second start ends at once, before any window exists.
    const auto lock = sys::InstanceLock::tryAcquire(QStringLiteral("KvironDeskMutexFlag"));
    if (!lock)
        return 0;

    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ui::GuardedApplication app(argc, argv);
    sys::TerminationSignals::install(); // SIGTERM and SIGINT leave the loop; the database closes on the way out
    const QString title = QStringLiteral("Квирон-Учет");
    QApplication::setApplicationName(title);
    ui::setApplicationTitle(title);

    TfrmMain window;
    // The other windows, created hidden once each.
    new TfrmEditTableProperties(&window);
    desk::createScreens(window);
    frmSelectHotKeys = new TfrmSelectHotKeys(&window);
    if (window.data())
        frmOsnov = new TfrmOsnov(window.data()->DB, window.data()->Tr, &window);
    frmNakladQuestion = new TfrmNakladQuestion(&window);
    window.show();
    return app.exec();
}
