/*
 * Implements the message helpers on top of messages(). ask() returns an optional answer, and
 * show() turns an empty answer into the set's cancelling button. The unattended service only logs
 * the caption and text, and always answers nothing. The title helpers read and write the
 * application's display name.
 */
#include "platform/ui/MessageService.h"
#include <QGuiApplication>
#include <QtDebug>

namespace ui {

// What closing the box without a button means: its cancelling button, if any.
Button closedAnswer(Buttons set)
{
    // This is the order of preference. For YesNo, closing means No; for OkCancel and RetryCancel
    // it means Cancel; for AbortRetryIgnore, Abort; and for Ok alone, Ok.
    for (Button button : {Button::Cancel, Button::No, Button::Abort, Button::Ignore, Button::Ok})
        if (set.testFlag(button))
            return button;
    return Button::NoButton;
}

Button MessageService::show(const Message &message) { return ask(message).value_or(closedAnswer(message.buttons)); }

std::optional<Button> UnattendedMessageService::ask(const Message &message)
{
    qWarning().noquote() << message.caption << ':' << message.text;
    return std::nullopt;
}

std::optional<QString> UnattendedMessageService::askText(const QString &caption, const QString &label, const QString &)
{
    qWarning().noquote() << caption << ':' << label;
    return std::nullopt;
}

QString applicationTitle() { return QGuiApplication::applicationDisplayName(); }

void setApplicationTitle(const QString &title) { QGuiApplication::setApplicationDisplayName(title); }

std::optional<bool> askYesNo(const QString &caption, const QString &text, Button defaultButton)
{
    const std::optional<Button> answer = messages().ask({caption, Icon::Question, text, buttons::YesNo, defaultButton});
    // Any other answer, including none, gives nullopt, so callers can tell a dismissed box from a
    // No.
    if (answer != Button::Yes && answer != Button::No)
        return std::nullopt;
    return answer == Button::Yes;
}

Button showMessage(const QString &caption, const QString &text, Icon icon, Buttons buttons, Button defaultButton)
{
    return messages().show({caption, icon, text, buttons, defaultButton});
}

void showPlain(const QString &text) { showUnderTitle(text, Icon::None); }

void showUnderTitle(const QString &text, Icon icon) { showMessage(applicationTitle(), text, icon); }

std::optional<QString> askText(const QString &caption, const QString &label, const QString &initial) { return messages().askText(caption, label, initial); }

}
