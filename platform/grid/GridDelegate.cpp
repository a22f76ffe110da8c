/*
 * Draws and handles the grid's special cells from the column list held by GridModel, indexed by
 * model column. A column may reserve buttons at the right edge of its cells. buttonRect lays them
 * out, cellTextRect is what is left for text and editors, and buttonAt maps a mouse point back to
 * a button for clicks and tooltips. Check-box cells draw a centred indicator and toggle on release
 * or Space. The value an editor shows when it opens is stored on it, so an untouched editor writes
 * nothing back.
 */
#include "platform/grid/GridDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "platform/grid/GridModel.h"

namespace grid {

namespace {
constexpr int kButtonWidth = 18;
// The editor's value as the cell gave it, to tell an edit from an editor left untouched.
constexpr char kShownValue[] = "kvShownValue";

QVariant editorValue(const QWidget *editor)
{
    // The user property is the editor's main value. An editor without one yields an invalid value,
    // which makes setModelData always write.
    const QMetaProperty property = editor->metaObject()->userProperty();
    return property.isValid() ? property.read(editor) : QVariant();
}
}

GridDelegate::GridDelegate(GridModel *model, QObject *parent) : QStyledItemDelegate(parent), model_(model) {}

int GridDelegate::buttonCount(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= model_->columns().size())
        return 0;
    return int(model_->columns()[index.column()].buttons.size());
}

QRect GridDelegate::buttonRect(const QRect &cell, int button, int count)
{
    // Each button is at most 18 pixels wide and shrinks to share a narrow cell. For a cell
    // spanning x 0 to 99 with two buttons, w = 18, button 0 starts at 100 − 36 = 64 and button 1
    // at 82; a 30-pixel cell gives 15-pixel buttons.
    const int w = qMin(kButtonWidth, cell.width() / qMax(1, count));
    return QRect(cell.right() + 1 - (count - button) * w, cell.top(), w, cell.height());
}

QRect GridDelegate::cellTextRect(const QRect &cell, const QModelIndex &index) const
{
    const int n = buttonCount(index);
    // The text area loses the full width of all buttons, so text and editors never cover them.
    return n == 0 ? cell : cell.adjusted(0, 0, -(buttonRect(cell, 0, n).width() * n), 0);
}

int GridDelegate::buttonAt(const QRect &cell, const QPoint &pos, const QModelIndex &index) const
{
    const int n = buttonCount(index);
    for (int b = 0; b < n; ++b) {
        if (buttonRect(cell, b, n).contains(pos))
            return b;
    }
    return -1;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Column *col = index.column() < model_->columns().size() ? &model_->columns()[index.column()] : nullptr;
    QStyleOptionViewItem opt = option;
    opt.rect = cellTextRect(option.rect, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    if (col && col->checkBoxes) {
        initStyleOption(&opt, index);
        const QVariant state = index.data(Qt::CheckStateRole);
        // Qt's own check indicator is turned off and the text cleared, so only the background and
        // selection are drawn. The indicator is then drawn by hand, centred, at the style's
        // indicator size but no larger than the cell.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (state.isValid()) {
            QStyleOptionViewItem check = opt;
            const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget), style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget));
            check.rect = QRect(QPoint(0, 0), size.boundedTo(opt.rect.size()));
            check.rect.moveCenter(opt.rect.center());
            check.state = check.state & ~QStyle::State_HasFocus;
            check.state |= state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        }
    } else {
        QStyledItemDelegate::paint(painter, opt, index);
    }
    if (!col)
        return;
    const int n = int(col->buttons.size());
    for (int b = 0; b < n; ++b) {
        QStyleOptionButton button;
        // Buttons use the full cell rectangle, not the reduced text area, so they land at the
        // right edge.
        button.rect = buttonRect(option.rect, b, n);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QAction *action = col->buttons[b].action;
        if (action && !action->icon().isNull()) {
            button.icon = action->icon();
            button.iconSize = QSize(button.rect.width() - 4, button.rect.height() - 4);
        } else {
            button.text = QStringLiteral("…");
        }
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const int button = buttonAt(option.rect, mouse->position().toPoint(), index);
        // Press and double-click on a button are consumed too, so they neither change the
        // selection nor open an editor. Only the release emits buttonClicked.
        if (button >= 0) {
            if (event->type() == QEvent::MouseButtonRelease)
                emit buttonClicked(index, button);
            return true;
        }
        const bool checkable = (index.flags() & Qt::ItemIsUserCheckable) && index.data(Qt::CheckStateRole).isValid();
        if (checkable) {
            // A press is passed on so the view still selects the row, and a double-click is
            // swallowed so no editor opens. Only the release toggles, and any state other than
            // Checked becomes Checked.
            if (event->type() != QEvent::MouseButtonRelease)
                return event->type() == QEvent::MouseButtonDblClick;
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Space toggles any user-checkable cell, without the check-state test the mouse path
        // makes.
        if (key->key() == Qt::Key_Space && (index.flags() & Qt::ItemIsUserCheckable)) {
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
    }
    return false;
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const int button = buttonAt(option.rect, event->pos(), index);
    // A button's tooltip is its action's text with the '&' mnemonic markers removed; buttons
    // without an action fall back to the normal tooltip.
    if (button >= 0) {
        const QAction *action = model_->columns()[index.column()].buttons[button].action;
        if (action) {
            QToolTip::showText(event->globalPos(), action->text().remove('&'), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStringList &choices = model_->columns()[index.column()].pickList;
    if (choices.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *box = new QComboBox(parent);
    // The combo is editable, so values outside the pick list can still be typed.
    box->setEditable(true);
    box->addItems(choices);
    return box;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor); box && !model_->columns()[index.column()].pickList.isEmpty())
        box->setCurrentText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
    // Recorded after the editor is filled, so it holds exactly what the cell showed.
    editor->setProperty(kShownValue, editorValue(editor));
}

// An editor closed as it was opened writes nothing: the cell keeps what the database holds.
void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QVariant shown = editor->property(kShownValue);
    if (shown.isValid() && shown == editorValue(editor))
        return;
    if (auto *box = qobject_cast<QComboBox *>(editor); box && !model_->columns()[index.column()].pickList.isEmpty()) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    editor->setGeometry(cellTextRect(option.rect, index));
}

}
