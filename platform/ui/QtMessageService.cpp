/*
 * Implements the widget message service over QMessageBox and QInputDialog. ask builds a
 * QuestionBox parented to the active window, adds the message's buttons mapped through toQt, and
 * records the clicked button through buttonClicked. It then maps that click back to a Button, and
 * a box that ends without a click answers none. askText wraps QInputDialog::getText, and
 * installWidgetMessages puts one static instance into the service slot.
 */
#include "platform/ui/QtMessageService.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>

namespace ui {

namespace {

// Icon::None and any value outside the cases give NoIcon.
QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Button::NoButton and any value outside the cases give QMessageBox::NoButton.
QMessageBox::StandardButton toQt(Button button)
{
    switch (button) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::Abort: return QMessageBox::Abort;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Ignore: return QMessageBox::Ignore;
    case Button::NoButton: break;
    }
    return QMessageBox::NoButton;
}

// A box that tells a pressed button from a box closed without one: Escape and the
// close button end it unanswered rather than pressing its cancelling button.
class QuestionBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Left to QMessageBox, Escape would click its escape button; rejecting here ends exec with
        // no click recorded, so ask answers none.
        if (event->matches(QKeySequence::Cancel)) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    // Calling QDialog's handler directly skips QMessageBox's own, so closing the window does not
    // count as a click.
    void closeEvent(QCloseEvent *event) override { QDialog::closeEvent(event); }
};

}

std::optional<Button> QtMessageService::ask(const Message &message)
{
    QuestionBox box(toQt(message.icon), message.caption, message.text, QMessageBox::NoButton, QApplication::activeWindow());
    // A message without buttons still gets OK, so the box always has a button to answer with.
    const QList<Button> shown = buttonList(message.buttons ? message.buttons : buttons::Ok);
    for (Button button : shown)
        box.addButton(toQt(button));
    // NoButton leaves the default to QMessageBox.
    if (message.defaultButton != Button::NoButton)
        box.setDefaultButton(toQt(message.defaultButton));
    // Stays null unless a button is clicked; QPointer also turns null if the button object is
    // destroyed.
    QPointer<QAbstractButton> pressed;
    QObject::connect(&box, &QMessageBox::buttonClicked, &box, [&pressed](QAbstractButton *button) { pressed = button; });
    box.exec(); // also ends when the program quits
    if (!pressed)
        return std::nullopt;
    // Only a button this box was given is answered; a click that maps to none of them answers
    // none.
    for (Button button : shown)
        if (box.standardButton(pressed) == toQt(button))
            return button;
    return std::nullopt;
}

std::optional<QString> QtMessageService::askText(const QString &caption, const QString &label, const QString &initial)
{
    bool ok = false;
    // ok stays false when the dialog is cancelled or closed, which answers none rather than the
    // text.
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

void installWidgetMessages()
{
    // One static object, made on the first call; later calls install the same object again.
    static QtMessageService service;
    MessageServiceSlot::replace(&service);
}

}
