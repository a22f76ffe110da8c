/*
 * A read-only line edit that records the next key combination pressed in it as a short-key code
 * and shows that code as text.
 */
#include "workplace/hotkeys/HotKeyEdit.h"
#include "workplace/hotkeys/ShortKeyCode.h"

#include <QKeyEvent>

THotKeyEdit::THotKeyEdit(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void THotKeyEdit::setCode(int code)
{
    code_ = code;
    setText(hotkeys::shortKeyText(code));
    emit codeChanged(code);
}

static bool passesToDialog(const QKeyEvent &event)
{
    // Any Ctrl or Alt combination is captured, so Ctrl+Tab or Alt+Enter become codes instead of
    // dialog keys.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    default: return false;
    }
}

bool THotKeyEdit::event(QEvent *event)
{
    // Take Ctrl+Tab and the like before the focus chain does.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!passesToDialog(*key)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void THotKeyEdit::keyPressEvent(QKeyEvent *event)
{
    if (passesToDialog(*event)) {
        event->ignore();
        return;
    }
    event->accept();
    // A lone modifier press leaves the code unchanged and waits for the key it modifies.
    if (hotkeys::isModifierKey(event->key()))
        return;
    // A key with no virtual key gives 0, which leaves the code unchanged.
    if (const int code = hotkeys::shortKeyCode(*event))
        setCode(code);
}
