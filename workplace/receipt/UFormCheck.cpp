/*
 * Builds the cash-register receipt screen: discount buttons, a client band with cash and change,
 * the lines grid, pay-type buttons and an action band with hotkey hints. These are wired to
 * receipt_, which holds the open receipt's lines, totals, discounts, client and pay type. User
 * actions call receipt_ methods, and receipt_ answers through signals whose slots repaint totals,
 * discount buttons, client and pay-type controls and move grid focus. Settings, the user, the
 * client picker, print menu, other windows and logout arrive through setLinks as optional
 * callbacks, each checked before use. FormShow opens the receipt and loads layout and pay types,
 * and FormHide saves the layout.
 */
#include "workplace/receipt/UFormCheck.h"
#include "workplace/shared/ItemisedReceiptPrint.h"

#include "data/ui/grid/GridLayouts.h"
#include "workplace/client/UFormSelClient.h"
#include "data/ui/grid/GridLayoutStore.h"
#include "data/receipt/PayTypeButtons.h"
#include "workplace/shared/IInvoiceHandOff.h"
#include "workplace/portion/UFormSetFasovka.h"
#include "workplace/hotkeys/ScreenActions.h"
#include "platform/report/ReportWindows.h"
#include "data/receipt/PaymentRules.h"
#include "data/receipt/QuantityRule.h"
#include "workplace/payment/KKMFiscalRegister.h"
#include "platform/db/Error.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/sys/Money.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTagProperty = QStringLiteral("Tag");

// Creates a named button of type Button, a tool button by default or a menu button, through
// ui::named, then sets its caption and tooltip.
template <class Button = QToolButton>
Button *makeButton(QWidget *parent, const char *name, const QString &text, const QString &hint = {})
{
    auto *button = ui::named<Button>(name, parent);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text = {}) { return ui::named<QLabel>(name, text, parent); }

// A null sender reads as tag 0, as does an object without a numeric Tag property; 0 is also the
// tag of the without-discount button.
int tagOf(const QObject *object) { return object ? object->property("Tag").toInt() : 0; }

// Database errors the screen does not handle itself: the application's error box.
void reportError(const QString &text) { ui::showUnderTitle(text, ui::Icon::Error); }

// Refusals from the receipt appear as a warning box, while database failures go to reportError's
// error box.
void showError(const QString &text) { ui::showMessage(QStringLiteral("Ошибка"), text, ui::Icon::Warning); }

} // namespace

// receipt_ is built on the connection first. buildGridColumns needs the grid that buildControls
// creates, and connectReceipt comes last because its slots use the controls.
TfrmCheck::TfrmCheck(fb::Attachment &db, QWidget *parent) : TWorkForm(parent), receipt_(db)
{
    setObjectName(QStringLiteral("frmCheck"));
    setWindowTitle(QStringLiteral("Чек"));
    buildControls();
    buildGridColumns();
    connectReceipt();
}

TfrmCheck::~TfrmCheck() = default;

// ---- controls ----

void TfrmCheck::buildControls()
{
    pnlDiscount = new QFrame(this);
    pnlDiscount->setObjectName(QStringLiteral("pnlDiscount"));
    // The without-discount button always exists with tag 0. Discount buttons from the receipt are
    // added to the same exclusive group, so pressing one releases the others.
    btnWithoutDiscount = makeButton(pnlDiscount, "btnWithoutDiscount", QStringLiteral("Без\nскидки"));
    btnWithoutDiscount->setCheckable(true);
    btnWithoutDiscount->setChecked(true);
    btnWithoutDiscount->setProperty("Tag", 0);
    btnWithoutDiscount->setMinimumWidth(kTypeButtonWidth);
    discountGroup_ = new QButtonGroup(this);
    discountGroup_->setExclusive(true);
    discountGroup_->addButton(btnWithoutDiscount);
    connect(btnWithoutDiscount, &QToolButton::clicked, this, ui::guard([this] { SetDiscount(btnWithoutDiscount); }));
    lblSumDiscount = makeLabel(pnlDiscount, "lblSumDiscount");
    auto *discountRow = new QHBoxLayout(pnlDiscount);
    discountRow->setContentsMargins(2, 2, 2, 2);
    discountRow->addWidget(makeLabel(pnlDiscount, nullptr, QStringLiteral("Активные скидки   ")));
    discountRow->addWidget(btnWithoutDiscount);
    discountRow->addStretch(1);
    discountRow->addWidget(makeLabel(pnlDiscount, nullptr, QStringLiteral("Сумма скидки")));
    discountRow->addWidget(lblSumDiscount);

    auto *clientBand = new QHBoxLayout;
    edtClientName = new QLineEdit(this);
    edtClientName->setObjectName(QStringLiteral("edtClientName"));
    edtClientName->setReadOnly(true);
    // The client edit's Tag holds the client id, which showClient sets from the receipt.
    edtClientName->setProperty("Tag", 0);
    edtClientNameButton = makeButton(this, "edtClientNameButton", QStringLiteral("..."));
    sSpeedButton2 = makeButton(this, "sSpeedButton2", QStringLiteral("X"));
    edtNal = new QLineEdit(this);
    edtNal->setObjectName(QStringLiteral("edtNal"));
    lblNal = makeLabel(this, "lblNal", QStringLiteral("Наличных"));
    lblSdachaTitle = makeLabel(this, "lblSdachaTitle", QStringLiteral("Сдача"));
    lblSdacha = makeLabel(this, "lblSdacha");
    clientBand->addWidget(makeLabel(this, nullptr, QStringLiteral("Клиент")));
    clientBand->addWidget(edtClientName, 1);
    clientBand->addWidget(edtClientNameButton);
    clientBand->addWidget(sSpeedButton2);
    clientBand->addStretch(1);
    // The cash and change widgets are shown only for the cash pay type, by showPayType.
    for (QWidget *cash : std::initializer_list<QWidget *>{lblNal, edtNal, lblSdachaTitle, lblSdacha})
        clientBand->addWidget(cash);
    connect(edtClientNameButton, &QToolButton::clicked, this, ui::guard([this] { edtClientNameButtonClick(); }));
    connect(sSpeedButton2, &QToolButton::clicked, this, ui::guard([this] { sSpeedButton2Click(); }));
    connect(edtNal, &QLineEdit::textChanged, this, ui::guard([this] { edtNalChange(); }));

    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(&receipt_.linesModel());
    // Key presses on the view go to DBGridEh1KeyPress through eventFilter. The viewport is watched
    // for ChildAdded, so each cell editor created on it gets the filter too and Enter in it can
    // post the line.
    DBGridEh1->view()->installEventFilter(this);
    DBGridEh1->view()->viewport()->installEventFilter(this); // to watch the cell editors
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    mnuCheck = new QMenu(this);
    mnuCheck->setObjectName(QStringLiteral("mnuCheck"));
    N1 = mnuCheck->addAction(QStringLiteral("Удалить строку"));
    N1->setObjectName(QStringLiteral("N1"));
    // With a widget-with-children context, Delete removes the current line only while focus is
    // inside the grid.
    N1->setShortcut(QKeySequence(Qt::Key_Delete));
    N1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGridEh1->addAction(N1);
    connect(N1, &QAction::triggered, this, ui::guard([this] { N1Click(); }));
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ui::guarded([&] { mnuCheck->popup(DBGridEh1->view()->viewport()->mapToGlobal(pos)); }); });
    // Each row change recomputes whether the portion button is enabled.
    connect(DBGridEh1, &grid::DataGrid::currentRowChanged, this, ui::guard([this] { SQLCheckLinesAfterScroll(); }));
    mnuConfig = new QMenu(this);
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));

    pnlTypePays = new QFrame(this);
    pnlTypePays->setObjectName(QStringLiteral("pnlTypePays"));
    auto *typeRow = new QHBoxLayout(pnlTypePays);
    typeRow->setContentsMargins(1, 0, 1, 0);
    typeRow->setSpacing(0);
    typeGroup_ = new QButtonGroup(this);
    typeGroup_->setExclusive(true);
    // The four pay-type buttons are made in a loop and stored through pointers to the members.
    // Their captions, visibility and tags come later from setupPayTypes.
    QToolButton **typeButtons[] = {&btnType1, &btnType2, &btnType3, &btnType4};
    const char *typeNames[] = {"btnType1", "btnType2", "btnType3", "btnType4"};
    for (int i = 0; i < 4; ++i) {
        QToolButton *button = makeButton(pnlTypePays, typeNames[i], {});
        button->setCheckable(true);
        button->setMinimumWidth(kTypeButtonWidth);
        typeGroup_->addButton(button);
        typeRow->addWidget(button);
        connect(button, &QToolButton::clicked, this, ui::guard([this, button] { SelectTypePay(button); }));
        *typeButtons[i] = button;
    }
    mnuTypePay = new QMenu(this);
    mnuTypePay->setObjectName(QStringLiteral("mnuTypePay"));
    // Pay types beyond the four buttons sit in the menu of this button, which is in the same
    // exclusive group. Picking a menu item checks this button and puts the item's caption on it.
    btnNoKKM = makeButton<ui::MenuButton>(pnlTypePays, "btnNoKKM", QStringLiteral("Без ККМ"));
    btnNoKKM->setCheckable(true);
    btnNoKKM->setMinimumWidth(kNoKKMButtonWidth);
    btnNoKKM->setMenu(mnuTypePay);
    typeGroup_->addButton(btnNoKKM);
    typeRow->addWidget(btnNoKKM);
    lblSummCheck = makeLabel(this, "lblSummCheck");
    // This label's Tag mirrors the current pay-type id, and showPayType keeps it up to date.
    lblSummCheck->setProperty("Tag", 0);

    QHBoxLayout *buttonBand = buildButtonBand();
    buttonBand->addWidget(pnlTypePays);
    buttonBand->addWidget(makeLabel(this, nullptr, QStringLiteral("Сумма чека")));
    buttonBand->addWidget(lblSummCheck);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlDiscount);
    layout->addLayout(clientBand);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttonBand);
}

QHBoxLayout *TfrmCheck::buildButtonBand()
{
    auto *band = new QHBoxLayout;
    // A button with its key hint under it, and its handler.
    const auto cell = [this, band](QToolButton *button, QLabel **hint, const char *hintName, std::function<void()> click) {
        connect(button, &QToolButton::clicked, this, ui::guard(std::move(click)));
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(button);
        QLabel *label = makeLabel(this, hintName);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        band->addLayout(column);
        if (hint)
            *hint = label;
    };
    btnPay = makeButton(this, "btnPay", QStringLiteral("Оплата"), QStringLiteral("Провести чек"));
    btnPayOtch = makeButton(this, "btnPayOtch", QStringLiteral("Выручка"), QStringLiteral("Отчет об оплатах"));
    btnDelLinesCheck = makeButton(this, "btnDelLinesCheck", QStringLiteral("Удалить"), QStringLiteral("Удалить все строки"));
    btnReserved = makeButton(this, "btnReserved", QStringLiteral("Отложить"), QStringLiteral("Отложить товар"));
    sBitBtn1 = makeButton(this, "sBitBtn1", QStringLiteral("Отчеты ККМ"), QStringLiteral("Кассовые отчеты"));
    btnFasovka = makeButton(this, "btnFasovka", QStringLiteral("Фасовка"), QStringLiteral("Расфасовать товар"));
    // The portion button starts disabled; SQLCheckLinesAfterScroll enables it only for a current
    // line whose FASOVKA is above 1.
    btnFasovka->setEnabled(false);
    btnToNaklad = makeButton(this, "btnToNaklad", QStringLiteral("В накладную"), QStringLiteral("Перейти в накладную"));
    btnPrintCheck = makeButton(this, "btnPrintCheck", QStringLiteral("Товарный чек"), QStringLiteral("Печать товарного чека"));
    // Right-button releases on this button count down the timer's Tag to open the designer; see
    // btnPrintCheckMouseUp.
    btnPrintCheck->installEventFilter(this); // right-button releases: the designer counter
    mnuPrint = new QMenu(this);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    btnPrintNaklad = makeButton<ui::MenuButton>(this, "btnPrintNaklad", QStringLiteral("Печатать"), QStringLiteral("Печать товарного чека"));
    btnPrintNaklad->setMenu(mnuPrint);
    // The print menu button stays hidden until FormShow finds more than two actions in its menu.
    btnPrintNaklad->setVisible(false);
    cell(btnPay, &lblShorkKeyPay, "lblShorkKeyPay", [this] { btnPayClick(); });
    cell(btnPayOtch, &lblOtchAboutPays, "lblOtchAboutPays", [this] { btnPayOtchClick(); });
    cell(btnDelLinesCheck, &lblDelLinesCheck, "lblDelLinesCheck", [this] { btnDelLinesCheckClick(); });
    cell(btnReserved, &lblReserved, "lblReserved", [this] { btnReservedClick(); });
    cell(sBitBtn1, &lblShortKeyXZOtch, "lblShortKeyXZOtch", [this] { sBitBtn1Click(); });
    cell(btnFasovka, &lblDevBtns, "lblDevBtns", [this] { Action1Execute(); });
    cell(btnToNaklad, nullptr, nullptr, [this] { btnToNakladClick(); });
    cell(btnPrintCheck, &lblPrintCheck, "lblPrintCheck", [this] { btnPrintCheckClick(); });
    band->addWidget(btnPrintNaklad);
    band->addStretch(1);

    Action1 = new QAction(QStringLiteral("Расфасовать товар"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    TimerEditCheck = new QTimer(this);
    TimerEditCheck->setObjectName(QStringLiteral("TimerEditCheck"));
    // The timer's Tag holds the right-button releases still needed, starting at 3. One second
    // without another release resets it through TimerEditCheckTimer.
    TimerEditCheck->setInterval(1000);
    TimerEditCheck->setProperty("Tag", 3);
    frxCheck = new report::Report(this);
    frxCheck->setObjectName(QStringLiteral("frxCheck"));

    connect(Action1, &QAction::triggered, this, ui::guard([this] { Action1Execute(); }));
    connect(TimerEditCheck, &QTimer::timeout, this, ui::guard([this] { TimerEditCheckTimer(); }));
    return band;
}

void TfrmCheck::buildGridColumns()
{
    // Only the package quantity and the discount percent are editable. Money columns use the 0.00
    // format, and GNVLS shows as checkboxes under a vertical title.
    const QString money = QStringLiteral("0.00");
    grid::Column gnvls = grid::column("GNVLS", "ЖНВЛС", 20);
    gnvls.checkBoxes = true;
    gnvls.verticalTitle = true;
    DBGridEh1->setColumns(
        {grid::column("TRADE_NAME", "Наименование", 250), grid::column("FABR_NAME", "Производитель", 150),
         grid::column("QNT_SALE", "Кол-во|упаковок", 70).editable(), grid::column("TextFasovka", "Кол-во| фасованное", 85).aligned(Qt::AlignCenter),
         grid::column("PRICE_SALE", "Цена продажи", 70).formatted(money), grid::column("SUM_LINE", "Сумма", 70).formatted(money),
         grid::column("DISCOUNT_PROC", "Скидка|%", 50).editable(), grid::column("DISCOUNT_SUM", "Скидка|сумма", 60).formatted(money),
         grid::column("PRICE_WITH_DISCOUNT", "Цена со скидкой", 70).formatted(money), grid::column("SUM_WITH_DISCOUNT", "Итого", 70).formatted(money), gnvls,
         grid::column("QNT_BALANCE", "Остаток", 60), grid::column("QNT_RESERVED", "Резерв", 60),
         grid::column("FASOVKA", "Фасовка", 60).aligned(Qt::AlignCenter), grid::column("GDATE", "Срок годности", 80)});
}

// ---- links ----

void TfrmCheck::setLinks(CheckLinks links)
{
    // The receipt reads settings and user through the same callbacks, so it sees current values.
    // Without a register factory it falls back to the KKM register. connectionLossTaken tells it
    // whether a lost-connection handler exists.
    links_ = std::move(links);
    receipt_.settings = links_.settings;
    receipt_.user = links_.user;
    receipt_.registers = links_.registers ? links_.registers : FiscalRegisterFactory(&KKMFiscalRegister::create);
    receipt_.connectionLossTaken = bool(links_.connectionLost);
}

// Without a link, default-constructed settings and user are used.
ReceiptSettings TfrmCheck::settings() const { return links_.settings ? links_.settings() : ReceiptSettings{}; }
ReceiptUser TfrmCheck::user() const { return links_.user ? links_.user() : ReceiptUser{}; }

// Without a tab link, being visible stands for being the active tab.
bool TfrmCheck::isTabShown() const { return links_.isTabActive ? links_.isTabActive() : isVisible(); }

// ---- the open receipt's reports ----

void TfrmCheck::connectReceipt()
{
    // Until setLinks runs, the receipt uses the KKM register factory; setLinks replaces it when a
    // factory is linked.
    receipt_.registers = &KKMFiscalRegister::create;
    receipt_.setCursor(this);
    receipt_.askPrinted = [](const QString &question) { return ui::askYesNo(QStringLiteral("Вопрос"), question); };
    connect(&receipt_, &receipt::OpenReceipt::linesChanged, this, &TfrmCheck::showLines);
    connect(&receipt_, &receipt::OpenReceipt::linePosted, this, &TfrmCheck::focusNameColumn);
    connect(&receipt_, &receipt::OpenReceipt::totalsChanged, this, &TfrmCheck::showTotals);
    connect(&receipt_, &receipt::OpenReceipt::discountsChanged, this, &TfrmCheck::showDiscountButtons);
    connect(&receipt_, &receipt::OpenReceipt::discountPressed, this, &TfrmCheck::pressDiscountTag);
    connect(&receipt_, &receipt::OpenReceipt::clientChanged, this, &TfrmCheck::showClient);
    connect(&receipt_, &receipt::OpenReceipt::payTypeChanged, this, &TfrmCheck::showPayType);
    // A new receipt resets the shown line count to 0 and selects the first pay type by the same
    // path as a click. It also clears cash and change.
    connect(&receipt_, &receipt::OpenReceipt::receiptStarted, this, [this] {
        if (links_.showLineCount)
            links_.showLineCount(0);
        btnType1->setChecked(true);
        SelectTypePay(btnType1);
        edtNal->clear();
        lblSdacha->clear();
    });
    connect(&receipt_, &receipt::OpenReceipt::letGo, this, &TfrmCheck::removeFloatingEdit);
    connect(&receipt_, &receipt::OpenReceipt::forgotten, this, [this] {
        edtNal->clear();
        lblSdacha->clear();
    });
    // Refusals show as warnings and failures as error boxes; a lost connection is passed on only
    // when a handler is linked.
    connect(&receipt_, &receipt::OpenReceipt::refused, this, &showError);
    connect(&receipt_, &receipt::OpenReceipt::failedWith, this, [](const QString &text) { reportError(text); });
    connect(&receipt_, &receipt::OpenReceipt::connectionLost, this, [this] {
        if (links_.connectionLost)
            links_.connectionLost();
    });
    connect(&receipt_, &receipt::OpenReceipt::recovered, this, [](const QString &caption, const QString &text, bool warning) {
        ui::showMessage(caption, text, warning ? ui::Icon::Warning : ui::Icon::Information);
    });
}

// The grid model can reorder rows, so the current line is read and set as a source row and mapped
// through rowOfSourceRow.
int TfrmCheck::currentLine() const { return DBGridEh1->currentSourceRow(); }

void TfrmCheck::setCurrentLine(int row) { DBGridEh1->setCurrentRow(DBGridEh1->gridModel()->rowOfSourceRow(row)); }

void TfrmCheck::showLines()
{
    if (isTabShown())
        DBGridEh1->view()->setFocus();
    SQLCheckLinesAfterScroll();
}

void TfrmCheck::SQLCheckLinesAfterScroll()
{
    const int row = receipt_.currentLine();
    // Portioning needs a current line whose pack holds more than one unit. With no line (row -1),
    // or with FASOVKA 0 or 1, the button is disabled.
    btnFasovka->setEnabled(row >= 0 && SQLCheckLines.value(row, QStringLiteral("FASOVKA")).toInt() > 1);
}

void TfrmCheck::showTotals()
{
    const ReceiptTotals &totals = receipt_.totals();
    lblSummCheck->setText(formatMoney(totals.afterDiscount));
    if (links_.showLineCount && isVisible())
        links_.showLineCount(totals.positions);
    // The discount sum shows only when Tag is non-zero and the discount is positive, otherwise the
    // label is blank. edtNalChange then recomputes change against the new total.
    lblSumDiscount->setText(Tag != 0 && totals.discount() > 0 ? formatMoney(totals.discount()) : QString());
    edtNalChange();
}

void TfrmCheck::showClient()
{
    edtClientName->setProperty("Tag", receipt_.clientId());
    edtClientName->setText(receipt_.clientName());
}

// ---- show and hide ----

void TfrmCheck::FormShow()
{
    // A database error while opening goes to receipt_.failed and the rest still runs, so cash
    // fields, hints, pay types and the print menu are set up even after a failed load. Managed
    // layouts are used when both links are set; the older layout store is used only when it is
    // available.
    try {
        receipt_.openForShow();
        if (links_.gridLayouts && links_.gridSettings)
            grid::loadManagedGrid(*links_.gridLayouts, *links_.gridSettings, this, DBGridEh1, mnuConfig);
        else if (gridLayoutsAvailable())
            grid::showLayout(this, DBGridEh1, mnuConfig);
        receipt_.readReceiptRow();
    } catch (const fb::Error &error) {
        receipt_.failed(error);
    }
    edtNal->clear();
    lblSdacha->clear();
    ShowHotKeyHints();
    setupPayTypes();
    mnuPrint->clear();
    if (links_.buildPrintMenu)
        links_.buildPrintMenu(mnuPrint, this);
    // The print menu button shows only when the linked builder has put more than two actions into
    // the menu.
    btnPrintNaklad->setVisible(mnuPrint->actions().size() > 2);
    shown_ = true;
}

void TfrmCheck::FormHide()
{
    // The floating search box is closed before the layout is saved. An error from the older layout
    // store is shown and does not stop the hide; the managed path has no catch here.
    removeFloatingEdit();
    if (links_.gridLayouts && links_.gridSettings) {
        grid::saveManagedGrid(*links_.gridLayouts, *links_.gridSettings, this, DBGridEh1);
    } else if (gridLayoutsAvailable()) {
        try {
            grid::hideLayout(this, DBGridEh1);
        } catch (const fb::Error &error) {
            reportError(error.message());
        }
    }
}

bool TfrmCheck::confirmLogout()
{
    // Logout goes ahead without asking unless a printed receipt is still unclosed. Yes forgets
    // that receipt, and any other answer cancels the logout.
    if (!hasPrintedUnclosedReceipt())
        return true;
    const auto answer = ui::showMessage(QStringLiteral("Вопрос"), receipt::printedReceiptLogoutText(printedReceipt().entry()->checkId), ui::Icon::Question,
                                        ui::buttons::YesNo, ui::Button::No);
    if (answer != ui::Button::Yes)
        return false;
    receipt_.forgetPrintedReceipt();
    return true;
}

// ---- the lines ----

void TfrmCheck::AddStockLine(int StockLineId, double Quantity)
{
    {
        // Grid painting is paused while the line is added and resumed by the scope guard, even if
        // AddStockLine throws. The hand-off button is then enabled only when lines exist and the
        // user may edit invoices.
        DBGridEh1->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { DBGridEh1->setUpdatesEnabled(true); });
        receipt_.AddStockLine(StockLineId, Quantity);
    }
    btnToNaklad->setEnabled(SQLCheckLines.rowCount() > 0 && user().enNakladEdit);
}

void TfrmCheck::focusNameColumn()
{
    // Nothing moves when there is no current row or the grid has no TRADE_NAME column.
    const int row = DBGridEh1->currentRow();
    const int column = DBGridEh1->columnOfField(QStringLiteral("TRADE_NAME"));
    if (row >= 0 && column >= 0)
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->gridModel()->index(row, column));
}

void TfrmCheck::N1Click() { receipt_.deleteLine(receipt_.currentLine()); }

void TfrmCheck::btnDelLinesCheckClick() { receipt_.deleteAllLines(); }

// ---- discounts ----

QList<QToolButton *> TfrmCheck::discountButtons() const
{
    // Returns every discount-group button except the without-discount one; the cast holds because
    // only QToolButtons are added to this group.
    QList<QToolButton *> buttons;
    for (QAbstractButton *button : discountGroup_->buttons())
        if (button != btnWithoutDiscount)
            buttons.append(static_cast<QToolButton *>(button));
    return buttons;
}

void TfrmCheck::showDiscountButtons(int pressedTag)
{
    // Old buttons with a tag above 0 are removed from the group and deleted before the new specs
    // are inserted, in order, right after the without-discount button.
    for (QToolButton *button : discountButtons()) {
        if (tagOf(button) > 0) {
            discountGroup_->removeButton(button);
            delete button;
        }
    }
    // Without-discount is checked first, so a pressed tag with no matching button leaves it
    // pressed. Here the hand-off button depends only on the user right, not on the line count.
    btnWithoutDiscount->setChecked(true);
    lblSumDiscount->clear();
    btnToNaklad->setEnabled(user().enNakladEdit);
    auto *row = static_cast<QHBoxLayout *>(pnlDiscount->layout());
    int position = row->indexOf(btnWithoutDiscount) + 1;
    for (const DiscountButtonSpec &spec : receipt_.discountSpecs()) {
        auto *button = new QToolButton(pnlDiscount);
        button->setObjectName(QStringLiteral("btnDiscount%1").arg(spec.tag));
        button->setText(spec.caption);
        button->setProperty("Tag", spec.tag);
        button->setCheckable(true);
        button->setMinimumWidth(kTypeButtonWidth);
        discountGroup_->addButton(button);
        row->insertWidget(position++, button);
        connect(button, &QToolButton::clicked, this, ui::guard([this, button] { SetDiscount(button); }));
    }
    pressDiscountTag(pressedTag);
}

void TfrmCheck::pressDiscountTag(int tag)
{
    if (tag == 0) {
        btnWithoutDiscount->setChecked(true);
        return;
    }
    for (QToolButton *button : discountButtons())
        if (tagOf(button) == tag)
            button->setChecked(true);
}

void TfrmCheck::SetDiscount(QToolButton *Sender)
{
    DBGridEh1->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { DBGridEh1->setUpdatesEnabled(true); });
    // A null sender passes no tag; any button passes its tag, which is 0 for without discount.
    receipt_.SetDiscount(Sender ? std::optional<int>(tagOf(Sender)) : std::nullopt);
}

// ---- client ----

void TfrmCheck::edtClientNameButtonClick()
{
    // Nothing opens without a picker link or when the receipt refuses changes. Cancel, or picking
    // the same client, changes nothing, and a database error inside the picker goes to
    // receipt_.failed.
    TfrmSelClient *picker = links_.clientPicker;
    if (!picker || receipt_.refuseFrozen())
        return;
    picker->SelectedClientId = receipt_.clientId();
    picker->SelectedClientName = edtClientName->text();
    try {
        if (picker->execute() != QDialog::Accepted || picker->SelectedClientId == receipt_.clientId())
            return;
    } catch (const fb::Error &error) {
        receipt_.failed(error);
        return;
    }
    receipt_.setClient(picker->SelectedClientId, picker->SelectedClientName);
}

// Clearing the client sets id 0 and an empty name.
void TfrmCheck::sSpeedButton2Click() { receipt_.setClient(0, {}); }

// ---- payment types and cash ----

void TfrmCheck::setupPayTypes()
{
    // buildPayTypeBand chooses, from settings, user rights and the linked pay-type ids, which of
    // the four buttons show, their captions, tags and the menu items. A button given no tag keeps
    // its previous Tag. The menu is rebuilt each time, and each item carries its id in Tag.
    const ReceiptUser current = user();
    const PayTypeBand band =
        receipt::buildPayTypeBand(settings().payTypes, current.withKKMPay, current.withoutKKMPay, links_.payTypeIds ? links_.payTypeIds() : QStringList());
    QToolButton *buttons[] = {btnType1, btnType2, btnType3, btnType4};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setVisible(band.buttons[i].visible);
        buttons[i]->setText(band.buttons[i].caption);
        if (band.buttons[i].tag)
            buttons[i]->setProperty("Tag", *band.buttons[i].tag);
    }
    btnNoKKM->setVisible(band.noKKMVisible);
    pnlTypePays->setMinimumWidth(band.panelWidth);
    mnuTypePay->clear();
    for (const PayTypeMenuItem &item : band.menu) {
        QAction *action = mnuTypePay->addAction(item.caption);
        action->setProperty("Tag", item.id);
        connect(action, &QAction::triggered, this, ui::guard([this, action] { SelectTypePay(action); }));
    }
}

void TfrmCheck::SelectTypePay(QObject *Sender)
{
    // When the receipt refuses the pay type, the button whose tag equals the current pay type is
    // checked again, undoing the click. Change is then not recomputed.
    if (!receipt_.SelectTypePay(tagOf(Sender))) {
        for (QAbstractButton *button : typeGroup_->buttons())
            if (tagOf(button) == payTypeId())
                button->setChecked(true);
        return;
    }
    // On success a menu item checks the without-KKM button and labels it with the item's text,
    // while a button checks itself.
    if (auto *item = qobject_cast<QAction *>(Sender)) {
        btnNoKKM->setChecked(true);
        btnNoKKM->setText(item->text());
    } else if (auto *button = qobject_cast<QToolButton *>(Sender)) {
        button->setChecked(true);
    }
    edtNalChange();
}

void TfrmCheck::showPayType()
{
    // Cash and change widgets show only for the cash pay type.
    lblSummCheck->setProperty("Tag", payTypeId());
    const bool cash = payTypeId() == kCashPayTypeId;
    for (QWidget *widget : std::initializer_list<QWidget *>{edtNal, lblNal, lblSdacha, lblSdachaTitle})
        widget->setVisible(cash);
}

// Change is worked out from the typed cash text against the total after discount.
void TfrmCheck::edtNalChange() { lblSdacha->setText(receipt::changeText(edtNal->text(), totals().afterDiscount)); }

// ---- payment ----

void TfrmCheck::btnPayClick()
{
    // Painting is paused during payment, and focus returns to the grid only when pay returns true.
    bool goOn = false;
    {
        DBGridEh1->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { DBGridEh1->setUpdatesEnabled(true); });
        goOn = receipt_.pay(edtNal->text());
    }
    if (goOn)
        DBGridEh1->view()->setFocus();
}

// ---- hold, hand-off, itemised receipt, portions ----

bool TfrmCheck::btnReservedClick()
{
    // afterHold runs only after a successful hold; the result tells the caller whether the receipt
    // was held.
    if (!receipt_.hold())
        return false;
    if (links_.afterHold)
        links_.afterHold();
    return true;
}

void TfrmCheck::takeRecalledReceipt(int checkId)
{
    // The search box is closed first, then the recalled receipt is taken by id, and FormShow
    // reloads the screen as on a show.
    removeFloatingEdit();
    receipt_.takeRecalledReceipt(checkId);
    FormShow();
}

void TfrmCheck::btnToNakladClick()
{
    // Only a returned document id goes to the invoice screen; without the link the id is dropped.
    const std::optional<int> documentId = receipt_.handOff();
    if (documentId && links_.invoiceHandOff)
        links_.invoiceHandOff->receiveDocument(*documentId);
}

ItemisedReceiptValues TfrmCheck::itemisedValues() const
{
    // Cash, discount sum and change are taken as the texts shown on screen, so the printout
    // matches the labels.
    ItemisedReceiptValues receipt = itemisedReceiptHeader(settings());
    receipt.cash = edtNal->text();
    receipt.discountSum = lblSumDiscount->text();
    receipt.change = lblSdacha->text();
    receipt.discountPercent = DiscountPercent;
    receipt.checkId = Tag;
    receipt.userName = user().name;
    return receipt;
}

void TfrmCheck::btnPrintCheckClick() { desk::printItemisedReceipt(*frxCheck, settings(), receipt_.linesSnapshot(), itemisedValues(), this); }

// Four right-button releases, each within a second of the last, open the designer. The first three
// count Tag down from 3 to 0 and restart the timer. The fourth finds 0, resets Tag to 3 and opens
// the designer.
void TfrmCheck::btnPrintCheckMouseUp(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    TimerEditCheck->stop();
    const int left = TimerEditCheck->property("Tag").toInt();
    if (left > 0) {
        TimerEditCheck->setProperty("Tag", left - 1);
        TimerEditCheck->start();
        return;
    }
    TimerEditCheck->setProperty("Tag", 3);
    report::design(*frxCheck, this);
}

void TfrmCheck::TimerEditCheckTimer()
{
    TimerEditCheck->stop();
    TimerEditCheck->setProperty("Tag", 3);
}

void TfrmCheck::btnPayOtchClick()
{
    if (links_.revenueWindow)
        links_.revenueWindow();
}

void TfrmCheck::sBitBtn1Click()
{
    if (!links_.registerReports)
        return;
    const bool zReportTaken = links_.registerReports();
    // Logout follows only when a Z report was taken, the backup-with-Z-report link exists and
    // returns true, and a logout link exists.
    if (zReportTaken && links_.backupWithZReport && links_.backupWithZReport() && links_.logout)
        links_.logout();
}

void TfrmCheck::Action1Execute()
{
    const int row = receipt_.currentLine();
    // The same conditions as the enabled state of the portion button, plus the receipt's refusal
    // of changes.
    if (row < 0 || SQLCheckLines.value(row, QStringLiteral("FASOVKA")).toInt() <= 1 || receipt_.refuseFrozen())
        return;
    const int lineId = SQLCheckLines.value(row, QStringLiteral("ID")).toInt();
    const auto split =
        askPortion(this, SQLCheckLines.value(row, QStringLiteral("TRADE_NAME")).toString(), SQLCheckLines.value(row, QStringLiteral("FABR_NAME")).toString(),
                   SQLCheckLines.value(row, QStringLiteral("QNT_FASOVKA")).toInt(), SQLCheckLines.value(row, QStringLiteral("FASOVKA")).toInt());
    if (!split)
        return;
    // The dialog ran modally: the line is found again by its id.
    const int now = SQLCheckLines.find(QStringLiteral("ID"), lineId);
    // If the line vanished while the dialog was open, nothing is set. For example, 2 whole packs
    // and 3 units of a 10-unit pack give 2 + 3/10 = 2.3 packs, and the quotient is rounded half to
    // even into quantity steps.
    if (now < 0)
        return;
    // Whole packs + rest / pack size, in the quantity's own steps; the quantity
    // rule then caps it at the free balance and sets the units from it.
    receipt_.setPortion(now, Qty(split->wholePacks) * kQtyOne + receipt::divideRoundHalfEven(Qty(split->restUnits) * kQtyOne, split->packSize));
}

void TfrmCheck::ShowHotKeyHints()
{
    // All hint labels are blanked and the cash caption reset first, so actions without a key show
    // nothing. Each configured key goes to the label whose action name matches. A database error
    // shows a box and keeps the hints set so far.
    const std::pair<const char16_t *, QLabel *> hints[] = {{u"Провести чек", lblShorkKeyPay},        {u"Отчет об оплатах", lblOtchAboutPays},
                                                           {u"Очистить чек", lblDelLinesCheck},      {u"Отложить чек", lblReserved},
                                                           {u"Кассовые отчеты", lblShortKeyXZOtch},  {u"Расфасовать товар", lblDevBtns},
                                                           {u"Печать товарного чека", lblPrintCheck}};
    for (const auto &hint : hints)
        hint.second->clear();
    lblNal->setText(QStringLiteral("Наличных"));
    try {
        for (const auto &[action, key] : receipt_.hotKeyHints()) {
            if (action == QStringView(u"Ввести наличность"))
                lblNal->setText(QStringLiteral("Наличных (%1)").arg(key));
            for (const auto &[name, label] : hints) {
                if (action == QStringView(name))
                    label->setText(key);
            }
        }
    } catch (const fb::Error &error) {
        reportError(error.message());
    }
}

void TfrmCheck::bindHotKeys(const hotkeys::ScreenActions &actions)
{
    // Actions given open need Tag above 0, while the payment report and delete-all have no
    // condition. Button actions call click(), which runs the same handler as a mouse click and
    // does nothing on a disabled button.
    const auto open = [this] { return Tag > 0; };
    const auto press = [](QToolButton *button) { return [button] { button->click(); }; };
    actions.openingTab(QStringLiteral("Провести чек"), open, press(btnPay));
    actions.openingTab(QStringLiteral("Отложить чек"), open, press(btnReserved));
    actions.openingTab(QStringLiteral("Ввести наличность"), open, [this] { edtNal->setFocus(); });
    actions.openingTab(QStringLiteral("Отчет об оплатах"), {}, press(btnPayOtch));
    actions.openingTab(QStringLiteral("Удалить все строки чека"), {}, press(btnDelLinesCheck));
    actions.openingTab(QStringLiteral("Расфасовать товар"), open, press(btnFasovka));
}

// ---- typed input ----

bool TfrmCheck::eventFilter(QObject *watched, QEvent *event)
{
    // Returns false so the button still gets the release and emits clicked for a left click.
    if (watched == btnPrintCheck && event->type() == QEvent::MouseButtonRelease) {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        ui::guarded([&] { btnPrintCheckMouseUp(button); });
        return false;
    }
    QWidget *viewport = DBGridEh1->view()->viewport();
    // Each widget added to the viewport, cell editors among them, gets this filter, except the
    // floating search box.
    if (watched == viewport && event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType() && child != FloatingEdit)
            child->installEventFilter(this);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The key is first marked ignored; DBGridEh1KeyPress accepts the keys it handles, and only
        // those are consumed here while the rest reach the view.
        if (watched == DBGridEh1->view()) {
            key->ignore();
            ui::guarded([&] { DBGridEh1KeyPress(key); });
            return key->isAccepted();
        }
        // (The typed search box, a child too, ends on Enter itself.)
        if (watched->parent() == viewport && !qobject_cast<desk::FloatingSearchEdit *>(watched)
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter in a cell editor posts the line.
            ui::guarded([&] {
                // The pending edit is committed before the lines are reopened, so the typed value
                // is not lost. The key is consumed so the editor does not also handle Enter.
                DBGridEh1->view()->commitPendingEdit();
                receipt_.reopenLines();
                focusNameColumn();
            });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCheck::DBGridEh1KeyPress(QKeyEvent *event)
{
    event->ignore();
    // While the form is hidden no key is handled, and every key passes on to the view.
    if (!isVisible())
        return;
    // An invalid current index gives column -1 and an empty field, which does not block the search
    // box.
    const int column = DBGridEh1->view()->currentIndex().column();
    const QString field = column >= 0 && column < DBGridEh1->columnCount() ? DBGridEh1->column(column).fieldName : QString();
    switch (event->key()) {
    case Qt::Key_Escape:
        receipt_.reopenLines();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        receipt_.reopenLines();
        focusNameColumn();
        event->accept();
        return;
    default: break;
    }
    const QString text = event->text();
    // Only printable keys without Ctrl or Alt open the search box, seeded with the typed
    // character.
    if (text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    if (field == QLatin1String("QNT_SALE") || field == QLatin1String("DISCOUNT_PROC"))
        return; // the grid's own cell editor takes it
    desk::FloatingSearchEdit::openOver(DBGridEh1->view(), text, FloatingEdit, this, [this](const QString &typed) { floatingEditEnter(typed); });
    event->accept();
}

void TfrmCheck::removeFloatingEdit()
{
    // FloatingEdit is null when no search box is open.
    if (FloatingEdit)
        FloatingEdit->dismiss();
}

void TfrmCheck::floatingEditEnter(const QString &text)
{
    try {
        // findClient gives nothing when the receipt refuses, true when the text found a client and
        // false otherwise; only false passes the text to stock search. Focus returns to the grid
        // in every case, after a database error too.
        const std::optional<bool> client = receipt_.findClient(text);
        if (!client)
            return; // refused: the receipt is printed
        if (!*client && links_.searchStock)
            links_.searchStock(text);
        receipt_.reopenLines();
    } catch (const fb::Error &error) {
        receipt_.failed(error);
    }
    DBGridEh1->view()->setFocus();
}
