/*
 * Shows exceptions that escaped UI handlers or event delivery as a warning box through
 * showMessage, and sets up the application object's translations and message boxes.
 */
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/QtMessageService.h"
#include "platform/ui/QtTranslations.h"

namespace ui {

namespace {

// An error shown while another is on screen is not shown again.
bool showing = false;

void showOnce(const QString &text)
{
    // An error raised while the box is open is dropped rather than shown in a second box.
    if (showing)
        return;
    showing = true;
    try {
        showMessage(QStringLiteral("Ошибка"), text, Icon::Warning);
    } catch (...) {}
    showing = false;
}

}

void showEscapedError(const std::exception &error) { showOnce(QString::fromUtf8(error.what())); }

void showEscapedError() { showOnce(QStringLiteral("Неизвестная ошибка")); }

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installQtTranslations();
    installWidgetMessages();
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showEscapedError(error);
    } catch (...) {
        showEscapedError();
    }
    // After an exception, false reports the event as not handled.
    return false;
}

}
