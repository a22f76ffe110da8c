#pragma once
#include "platform/ui/Message.h"
#include "platform/sys/ServiceSlot.h"
#include <QString>
#include <optional>

namespace ui {

// Shows message boxes and simple questions; the only way the programs talk to the
// user outside their own windows, so tests can record and answer every box.
class MessageService
{
public:
    virtual ~MessageService() = default;

    // Shows the box modally and answers the button pressed; none when the box was
    // closed without one (Escape, its close button, the program quitting).
    virtual std::optional<Button> ask(const Message &message) = 0;

    // The same for a box whose closing is a harmless answer: a box closed without a
    // button answers its cancelling button (closedAnswer).
    virtual Button show(const Message &message);

    // A one-line text input; empty when cancelled.
    virtual std::optional<QString> askText(const QString &caption, const QString &label, const QString &initial) = 0;
};

// Without a window system to show boxes on: each box goes to the log and is
// closed without an answer; a text input is cancelled. The widget programs put
// QtMessageService in its place (QtMessageService.h).
class UnattendedMessageService final : public MessageService
{
public:
    std::optional<Button> ask(const Message &message) override;
    std::optional<QString> askText(const QString &caption, const QString &label, const QString &initial) override;
};

// What closing a box without a button answers: its cancelling button, if any.
Button closedAnswer(Buttons set);

using MessageServiceSlot = sys::ServiceSlot<MessageService, UnattendedMessageService>;

// The message service of this process.
inline MessageService &messages() { return MessageServiceSlot::get(); }

// While it lives, boxes are not shown: each goes to the log and is answered as if
// closed (the failures that follow one the user has been told of already).
class QuietMessages final
{
public:
    QuietMessages() : previous_(MessageServiceSlot::replace(&quiet_)) {}
    ~QuietMessages() { MessageServiceSlot::replace(previous_); }
    QuietMessages(const QuietMessages &) = delete;
    QuietMessages &operator=(const QuietMessages &) = delete;

private:
    UnattendedMessageService quiet_;
    MessageService *previous_;
};

// The title the programs give themselves ("Квирон-Учет"); captions of plain boxes.
QString applicationTitle();
void setApplicationTitle(const QString &title);

// Shorthands over messages().
// A yes/no question (question icon) whose closing is no answer: true for "Да",
// false for "Нет", none when the box was closed without a button.
std::optional<bool> askYesNo(const QString &caption, const QString &text, Button defaultButton = Button::No);
Button showMessage(const QString &caption, const QString &text, Icon icon = Icon::None, Buttons buttons = buttons::Ok, Button defaultButton = Button::NoButton);
// A plain box (no icon, OK) under the application title.
void showPlain(const QString &text);
// A box with an icon and OK under the application title.
void showUnderTitle(const QString &text, Icon icon);
std::optional<QString> askText(const QString &caption, const QString &label, const QString &initial = {});

}
