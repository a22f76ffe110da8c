#pragma once
#include <QFlags>
#include <QList>
#include <QString>

namespace ui {

enum class Icon {
    None,
    Information,
    Warning,
    Error,
    Question
};

enum class Button : unsigned {
    NoButton = 0,
    Ok = 1 << 0,
    Cancel = 1 << 1,
    Yes = 1 << 2,
    No = 1 << 3,
    Abort = 1 << 4,
    Retry = 1 << 5,
    Ignore = 1 << 6,
};
using Buttons = QFlags<Button>;

// The button sets of a message box.
namespace buttons {
inline constexpr Buttons Ok{Button::Ok};
inline constexpr Buttons OkCancel = Buttons(Button::Ok) | Button::Cancel;
inline constexpr Buttons YesNo = Buttons(Button::Yes) | Button::No;
inline constexpr Buttons YesNoCancel = Buttons(Button::Yes) | Button::No | Button::Cancel;
inline constexpr Buttons RetryCancel = Buttons(Button::Retry) | Button::Cancel;
inline constexpr Buttons AbortRetryIgnore = Buttons(Button::Abort) | Button::Retry | Button::Ignore;
}

// One message box: what the user sees and may press.
struct Message
{
    QString caption;
    Icon icon = Icon::None;
    QString text;
    Buttons buttons = buttons::Ok;
    Button defaultButton = Button::NoButton; // NoButton: the box's own choice

    bool operator==(const Message &) const = default;
};

// The buttons of a set in the order the box shows them.
QList<Button> buttonList(Buttons set);

}

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::Buttons)
