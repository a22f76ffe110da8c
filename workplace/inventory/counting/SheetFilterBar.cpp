/*
 * Builds the filter row over the stock-count sheet and turns its edits, combo box, view menu and
 * keys into filterRequested signals; the screen then reads the criteria through input(). Typing in
 * either edit restarts the single-shot Timer1, so the filter runs only after 5 s without a
 * keystroke. The kind combo, the view menu, the clear button, Enter and Esc run it at once through
 * filterNow(), which also stops the timer so that no late run follows. The view is kept as a tag
 * from 0 to 2, which indexes the captions and becomes the SheetView.
 */
#include "workplace/inventory/counting/SheetFilterBar.h"

#include "platform/ui/MenuButton.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/HandlerGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

// Creates a named tool button, a QToolButton unless another class is given, with its caption and
// tooltip.
template <class Button = QToolButton>
Button *toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *button = ui::named<Button>(name, parent);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

// Captions of the view menu, indexed by the view tag 0, 1, 2; ChangeTypeView copies the chosen one
// onto the view button.
const char *const kViewCaptions[] = {"Все позиции", "Только введенные", "Только измененные"};

}

SheetFilterBar::SheetFilterBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("filterBar"));
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilterByPrice = new QLineEdit(this);
    edtFilterByPrice->setObjectName(QStringLiteral("edtFilterByPrice"));
    cbTypeDopFilter = new QComboBox(this);
    cbTypeDopFilter->setObjectName(QStringLiteral("cbTypeDopFilter"));
    // Index 0 is the retail price and index 1 the series; input() maps them in that order.
    cbTypeDopFilter->addItems({QStringLiteral("цене розн."), QStringLiteral("серии")});
    btnClearFilter = toolButton(this, "btnClearFilter", QStringLiteral("X"), QStringLiteral("Очистить строку фильтра"));
    btnUpdateList = toolButton(this, "btnUpdateList", QStringLiteral("Обновить"), QStringLiteral("Обновить текущий список"));
    sbCalcedView = toolButton<ui::MenuButton>(this, "sbCalcedView", QStringLiteral("Все позиции"), QStringLiteral("Введенные"));
    mnuCalcedView = new QMenu(this);
    mnuCalcedView->setObjectName(QStringLiteral("mnuCalcedView"));
    for (int tag = 0; tag < 3; ++tag) {
        QAction *item = mnuCalcedView->addAction(QString::fromUtf8(kViewCaptions[tag]));
        item->setData(tag);
        connect(item, &QAction::triggered, this, ui::guard([this, tag] { ChangeTypeView(tag); }));
    }
    sbCalcedView->setMenu(mnuCalcedView);
    sSpeedButton1 = toolButton(this, "sSpeedButton1", QStringLiteral("С=0"), QString());
    sSpeedButton3 = toolButton(this, "sSpeedButton3", QStringLiteral("С=П"), QString());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("  Фильтр   "), this));
    row->addWidget(edtFilter, 3);
    row->addWidget(btnClearFilter);
    row->addWidget(new QLabel(QStringLiteral("Цена"), this));
    row->addWidget(edtFilterByPrice, 1);
    row->addWidget(new QLabel(QStringLiteral("По "), this));
    row->addWidget(cbTypeDopFilter);
    row->addWidget(sbCalcedView);
    row->addWidget(btnUpdateList);
    row->addWidget(sSpeedButton1);
    row->addWidget(sSpeedButton3);

    Timer1.setSingleShot(true);
    Timer1.setInterval(5000);
    connect(&Timer1, &QTimer::timeout, this, ui::guard([this] { filterNow(); }));
    // Editing the name drops the price or series criterion. textEdited fires only on user edits,
    // so text set or cleared by code restarts no timer.
    connect(edtFilter, &QLineEdit::textEdited, this, ui::guard([this] {
                edtFilterByPrice->clear();
                Timer1.start();
            }));
    connect(edtFilterByPrice, &QLineEdit::textEdited, this, ui::guard([this] { Timer1.start(); }));
    connect(cbTypeDopFilter, qOverload<int>(&QComboBox::activated), this, ui::guard([this] { filterNow(); }));
    connect(btnClearFilter, &QToolButton::clicked, this, ui::guard([this] { btnClearFilterClick(); }));
    edtFilter->installEventFilter(this);
    edtFilterByPrice->installEventFilter(this);
}

counting::SheetFilterInput SheetFilterBar::input() const
{
    counting::SheetFilterInput in;
    in.filterText = edtFilter->text();
    in.extraText = edtFilterByPrice->text();
    in.extraKind = cbTypeDopFilter->currentIndex() == 1 ? counting::ExtraFilterKind::Series : counting::ExtraFilterKind::Price;
    in.view = counting::SheetView(viewTag_);
    return in;
}

void SheetFilterBar::focusFilter()
{
    edtFilter->setFocus();
    edtFilter->selectAll();
}

void SheetFilterBar::filterNow()
{
    Timer1.stop();
    emit filterRequested();
}

void SheetFilterBar::btnClearFilterClick()
{
    // These clears emit no textEdited, so the timer stays off and the filter runs exactly once,
    // below.
    edtFilter->clear();
    edtFilterByPrice->clear();
    edtFilter->setFocus();
    filterNow();
}

void SheetFilterBar::ChangeTypeView(int tag)
{
    // The tag must be 0, 1 or 2, because it indexes kViewCaptions and input() casts it to
    // SheetView.
    viewTag_ = tag;
    sbCalcedView->setText(QString::fromUtf8(kViewCaptions[tag]));
    filterNow();
}

bool SheetFilterBar::filterKey(int key)
{
    if (key == Qt::Key_Escape) {
        // Esc acts through the button's click: both edits are emptied, the focus goes back to the
        // filter edit and the filter runs.
        btnClearFilter->click();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Receivers get filterRequested first and then filterEntered.
        filterNow();
        emit filterEntered();
        return true;
    }
    return false;
}

bool SheetFilterBar::extraKey(int key)
{
    // Esc here empties only the price or series edit and keeps the name filter, then runs the
    // filter as Enter does.
    if (key == Qt::Key_Escape)
        edtFilterByPrice->clear();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        filterNow();
        return true;
    }
    return false;
}

bool SheetFilterBar::eventFilter(QObject *watched, QEvent *event)
{
    // Selects the whole filter text on entry, and the edit still receives the focus event.
    if (event->type() == QEvent::FocusIn && watched == edtFilter) {
        edtFilter->selectAll();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    bool handled = false;
    // Only Esc, Return and keypad Enter are consumed; every other key reaches its edit.
    ui::guarded([&] { handled = watched == edtFilter ? filterKey(key) : watched == edtFilterByPrice && extraKey(key); });
    return handled;
}
