/*
 * Drives start-up: sets the application title, opens the database behind a progress window that
 * the application's start signals build and close, shows the main window and lets its password
 * edit paint before the sync refresh begins, and then creates the remaining hidden windows.
 * letPaint pumps events without user input until a paint is seen or the wait runs out.
 */
#include "workplace/main/DeskStartUp.h"

#include "workplace/app/DeskApplication.h"

#include "workplace/hotkeys/USelectHotKeys.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/main/UMainForm.h"
#include "workplace/naklad/UNakladQuestion.h"
#include "workplace/osnov/UFormOsnov.h"

#include "data/db/UData.h"
#include "data/ui/UFormDBOpening.h"

#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

namespace desk {

namespace {

constexpr int kPaintWaitMs = 500;

// Notes the first paint of a widget.
class PaintSeen final : public QObject
{
public:
    explicit PaintSeen(QWidget &widget) : widget_(widget) { widget_.installEventFilter(this); }
    ~PaintSeen() override { widget_.removeEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Stays true once a paint arrives; returning false lets the widget still receive every
        // event.
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }

    bool painted = false;

private:
    QWidget &widget_;
};

// Lets a shown widget paint without taking input, waiting at most kPaintWaitMs.
void letPaint(QWidget &widget)
{
    const PaintSeen seen(widget);
    QElapsedTimer waited;
    waited.start();
    // One pass first, so a paint already queued ends the wait without any sleep; at most about 500
    // ms of 1 ms sleeps follow.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (!seen.painted && waited.elapsed() < kPaintWaitMs) {
        QThread::msleep(1);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

}

void setUpApplication()
{
    const QString title = QStringLiteral("Квирон-Учет");
    QApplication::setApplicationName(title);
    ui::setApplicationTitle(title);
}

void createOtherWindows(TfrmMain &window)
{
    window.settingsForm();
    createScreens(window);
    frmSelectHotKeys = new TfrmSelectHotKeys(&window);
    // frmOsnov is created only when the data module exists; the other windows are created either
    // way.
    if (window.data())
        frmOsnov = new TfrmOsnov(window.data()->DB, window.data()->Tr, &window);
    frmNakladQuestion = new TfrmNakladQuestion(&window);
}

bool startApplication(DeskApplication &application)
{
    std::unique_ptr<TfrmDBOpening> opening;
    // The connections end with this object when the function returns, so start signals sent later
    // no longer touch the destroyed progress window.
    const QObject scope; // the connections below live as long as this start
    QObject::connect(&application, &DeskApplication::databaseOpening, &scope, [&opening] {
        opening = std::make_unique<TfrmDBOpening>();
        frmDBOpening = opening.get();
        opening->show();
        QCoreApplication::processEvents();
    });
    QObject::connect(&application, &DeskApplication::preparingData, &scope, [&opening] {
        opening->setInfo(QStringLiteral("Подготовка данных"));
        QCoreApplication::processEvents();
    });
    QObject::connect(&application, &DeskApplication::startEnded, &scope, [&opening] { opening.reset(); });
    return application.start();
}

std::unique_ptr<TfrmMain> openMainWindow(DeskApplication &application)
{
    auto window = std::make_unique<TfrmMain>(application);
    window->show();
    // The login screen is drawn before startSyncRefresh runs.
    letPaint(*window->edtPassword);
    application.startSyncRefresh();
    return window;
}

}
