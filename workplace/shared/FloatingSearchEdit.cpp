/*
 * Places a line edit on a grid's viewport over the current cell to collect typed search text.
 * Enter closes it and then emits entered with the text; Escape and loss of focus close it.
 * openOver keeps one box per caller pointer: it dismisses the old box before making the new one
 * and sets the pointer to null on closed. dismissed_ makes dismiss run once, so closed fires a
 * single time even when hiding the box also triggers focusOutEvent.
 */
#include "workplace/shared/FloatingSearchEdit.h"

#include "platform/ui/HandlerGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace desk {

namespace {

QRect currentCell(QAbstractItemView *view)
{
    const QRect cell = view->visualRect(view->currentIndex());
    if (cell.isValid())
        return cell;
    const auto *table = qobject_cast<QTableView *>(view);
    // When there is no valid current cell, the box takes a table's default row height, or for
    // other views the font height plus a fixed margin.
    const int height = table ? table->verticalHeader()->defaultSectionSize() : view->fontMetrics().height() + 6;
    return QRect(15, 0, 250, height);
}

}

FloatingSearchEdit::FloatingSearchEdit(QAbstractItemView *view, const QString &text) : QLineEdit(view->viewport())
{
    setObjectName(QStringLiteral("FloatingEdit"));
    setGeometry(currentCell(view));
    setText(text);
    // The cursor goes to the end, so further keys append to the text the box opened with.
    setCursorPosition(int(text.size()));
    show();
    setFocus();
}

void FloatingSearchEdit::openOver(QAbstractItemView *view, const QString &text, FloatingSearchEdit *&open, QObject *owner,
                                  std::function<void(const QString &)> onEnter)
{
    if (open)
        open->dismiss();
    open = new FloatingSearchEdit(view, text);
    connect(open, &FloatingSearchEdit::closed, owner, [&open] { open = nullptr; });
    connect(open, &FloatingSearchEdit::entered, owner, [onEnter = std::move(onEnter)](const QString &typed) { ui::guarded([&] { onEnter(typed); }); });
}

void FloatingSearchEdit::dismiss()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    hide();
    deleteLater();
    emit closed();
}

void FloatingSearchEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        event->accept();
        const QString typed = text();
        // The text is copied before dismiss hides the box and schedules its deletion, and entered
        // carries that copy.
        dismiss();
        emit entered(typed);
        return;
    }
    case Qt::Key_Escape:
        dismiss();
        event->ignore(); // the grid's own Escape follows
        return;
    default: QLineEdit::keyPressEvent(event);
    }
}

void FloatingSearchEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const QWidget *popup = QApplication::activePopupWidget();
    // A context menu opened from the box takes the focus with PopupFocusReason and has the box as
    // its parent; in that case the box stays open.
    if (event->reason() == Qt::PopupFocusReason && popup && popup->parentWidget() == this)
        return;
    dismiss();
}

}
