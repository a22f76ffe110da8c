#pragma once
#include "Message.h"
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

    // Shows the box modally and answers the button pressed.
    virtual Button show(const Message &message) = 0;

    // A one-line text input; empty when cancelled.
    virtual std::optional<QString> askText(const QString &caption, const QString &label,
                                           const QString &initial) = 0;
};

// Message boxes over QMessageBox and QInputDialog, parented to the active window.
class QtMessageService final : public MessageService
{
public:
    Button show(const Message &message) override;
    std::optional<QString> askText(const QString &caption, const QString &label,
                                   const QString &initial) override;
};

using MessageServiceSlot = sys::ServiceSlot<MessageService, QtMessageService>;

// The message service of this process.
inline MessageService &messages() { return MessageServiceSlot::get(); }

// The title the programs give themselves ("Квирон-Учет"); captions of plain boxes.
QString applicationTitle();
void setApplicationTitle(const QString &title);

// Shorthands over messages().
Button showMessage(const QString &caption, const QString &text, Icon icon = Icon::None,
                   Buttons buttons = buttons::Ok, Button defaultButton = Button::NoButton);
// A plain box (no icon, OK) under the application title.
void showPlain(const QString &text);
// A box with an icon and OK under the application title.
void showUnderTitle(const QString &text, Icon icon);
std::optional<QString> askText(const QString &caption, const QString &label,
                               const QString &initial = {});

}
