#include "workplace/receipt/UFormCheck.h"
#include "workplace/shared/ItemisedReceiptPrint.h"

#include "data/ui/grid/GridLayouts.h"
#include "workplace/client/UFormSelClient.h"
#include "data/ui/grid/GridLayoutStore.h"
#include "data/receipt/PayTypeButtons.h"
#include "data/receipt/ReceiptDbErrors.h"
#include "data/receipt/ReceiptLocks.h"
#include "data/receipt/HeldReceipts.h"
#include "data/reports/TemplatesFolder.h"
#include "workplace/shared/IInvoiceHandOff.h"
#include "workplace/portion/UFormSetFasovka.h"
#include "workplace/hotkeys/ScreenActions.h"
#include "platform/report/ReportWindows.h"
#include "platform/report/Dataset.h"
#include "data/receipt/PaymentRules.h"
#include "data/receipt/QuantityRule.h"
#include "data/receipt/ReceiptSql.h"
#include "data/receipt/RegisterState.h"
#include "workplace/payment/KKMFiscalRegister.h"
#include "platform/db/Attachment.h"
#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/sys/LongTaskGuard.h"
#include "platform/sys/Money.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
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

template <class Button = QToolButton>
Button *makeButton(QWidget *parent, const char *name, const QString &text, const QString &hint = {})
{
    auto *button = ui::named<Button>(name, parent);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text = {})
{
    return ui::named<QLabel>(name, text, parent);
}

int tagOf(const QObject *object) { return object ? object->property("Tag").toInt() : 0; }

QVariant percentParam(double percent) { return QVariant::fromValue(fb::Decimal::fromDouble(percent, 2)); }

// Database errors the screen does not handle itself: the application's error box.
void reportError(const fb::Error &error) { ui::showUnderTitle(error.message(), ui::Icon::Error); }

void showError(const QString &text) { ui::showMessage(QStringLiteral("Ошибка"), text, ui::Icon::Warning); }

} // namespace

TfrmCheck::TfrmCheck(fb::Attachment &db, QWidget *parent)
    : TWorkForm(parent),
      TrCheck(db, fb::TransactionOptions{false, receipterrors::kLockTimeoutSeconds}),
      SQLCheckLines(db, TrCheck),
      SQLNewCheck(db, TrCheck, QString::fromUtf8(receiptsql::kNewCheck)),
      SQLAddLine(db, TrCheck, QString::fromUtf8(receiptsql::kAddStockLine)),
      SQLCapLine(db, TrCheck, QString::fromUtf8(receiptsql::kCapLine)),
      SQLSetCheckParams(db, TrCheck, QString::fromUtf8(receiptsql::kSetCheckParams)),
      SQLCheckData(db, TrCheck, QString::fromUtf8(receiptsql::kCheckData)),
      SQLGetCheckParams(db, TrCheck, QString::fromUtf8(receiptsql::kGetCheckParams)),
      SQLUpdateCheckData(db, TrCheck, QString::fromUtf8(receiptsql::kUpdateCheckData)),
      SQLListDiscounts(db, TrCheck, QString::fromUtf8(receiptsql::kListDiscounts)),
      SQLSetClient(db, TrCheck, QString::fromUtf8(receiptsql::kSetClient)),
      SQLFindClient(db, TrCheck, QString::fromUtf8(receiptsql::kFindClient)),
      SQLGetClientData(db, TrCheck, QString::fromUtf8(receiptsql::kGetClientData)),
      SQLHotKeyHints(db, TrCheck, QString::fromUtf8(receiptsql::kHotKeyHints)),
      db_(db),
      linesModel_(&SQLCheckLines)
{
    setObjectName(QStringLiteral("frmCheck"));
    setWindowTitle(QStringLiteral("Чек"));
    SQLCheckLines.setSelectSql(QString::fromUtf8(receiptsql::kCheckLines));
    SQLCheckLines.setUpdateSql(QString::fromUtf8(receiptsql::kUpdateLine));
    SQLCheckLines.setRefreshSql(QString::fromUtf8(receiptsql::kCheckLine));
    SQLCheckLines.setDeleteSql(QString::fromUtf8(receiptsql::kDeleteLine));
    SQLCheckLines.setAutoCommit(true);
    linesModel_.onEdit = [this](int row, const QString &field, const QVariant &value) {
        return lineEdited(row, field, value);
    };
    buildControls();
    buildGridColumns();
}

TfrmCheck::~TfrmCheck() = default;

// ---- controls ----

void TfrmCheck::buildControls()
{
    pnlDiscount = new QFrame(this);
    pnlDiscount->setObjectName(QStringLiteral("pnlDiscount"));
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
    clientBand->addWidget(lblNal);
    clientBand->addWidget(edtNal);
    clientBand->addWidget(lblSdachaTitle);
    clientBand->addWidget(lblSdacha);
    connect(edtClientNameButton, &QToolButton::clicked, this, ui::guard([this] { edtClientNameButtonClick(); }));
    connect(sSpeedButton2, &QToolButton::clicked, this, ui::guard([this] { sSpeedButton2Click(); }));
    connect(edtNal, &QLineEdit::textChanged, this, ui::guard([this] { edtNalChange(); }));

    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(&linesModel_);
    DBGridEh1->view()->installEventFilter(this);
    DBGridEh1->view()->viewport()->installEventFilter(this); // to watch the cell editors
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    mnuCheck = new QMenu(this);
    mnuCheck->setObjectName(QStringLiteral("mnuCheck"));
    N1 = mnuCheck->addAction(QStringLiteral("Удалить строку"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_Delete));
    N1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGridEh1->addAction(N1);
    connect(N1, &QAction::triggered, this, ui::guard([this] { N1Click(); }));
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                ui::guarded([&] { mnuCheck->popup(DBGridEh1->view()->viewport()->mapToGlobal(pos)); });
            });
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
    btnNoKKM = makeButton<ui::MenuButton>(pnlTypePays, "btnNoKKM", QStringLiteral("Без ККМ"));
    btnNoKKM->setCheckable(true);
    btnNoKKM->setMinimumWidth(kNoKKMButtonWidth);
    btnNoKKM->setMenu(mnuTypePay);
    typeGroup_->addButton(btnNoKKM);
    typeRow->addWidget(btnNoKKM);
    lblSummCheck = makeLabel(this, "lblSummCheck");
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
    // A button with its key hint under it.
    const auto cell = [this, band](QToolButton *button, QLabel **hint, const char *hintName) {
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
    btnFasovka->setEnabled(false);
    btnToNaklad = makeButton(this, "btnToNaklad", QStringLiteral("В накладную"), QStringLiteral("Перейти в накладную"));
    btnPrintCheck = makeButton(this, "btnPrintCheck", QStringLiteral("Товарный чек"), QStringLiteral("Печать товарного чека"));
    btnPrintCheck->installEventFilter(this); // right-button releases: the designer counter
    mnuPrint = new QMenu(this);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    btnPrintNaklad = makeButton<ui::MenuButton>(this, "btnPrintNaklad", QStringLiteral("Печатать"),
                                                QStringLiteral("Печать товарного чека"));
    btnPrintNaklad->setMenu(mnuPrint);
    btnPrintNaklad->setVisible(false);
    cell(btnPay, &lblShorkKeyPay, "lblShorkKeyPay");
    cell(btnPayOtch, &lblOtchAboutPays, "lblOtchAboutPays");
    cell(btnDelLinesCheck, &lblDelLinesCheck, "lblDelLinesCheck");
    cell(btnReserved, &lblReserved, "lblReserved");
    cell(sBitBtn1, &lblShortKeyXZOtch, "lblShortKeyXZOtch");
    cell(btnFasovka, &lblDevBtns, "lblDevBtns");
    cell(btnToNaklad, nullptr, nullptr);
    cell(btnPrintCheck, &lblPrintCheck, "lblPrintCheck");
    band->addWidget(btnPrintNaklad);
    band->addStretch(1);

    Action1 = new QAction(QStringLiteral("Расфасовать товар"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    TimerEditCheck = new QTimer(this);
    TimerEditCheck->setObjectName(QStringLiteral("TimerEditCheck"));
    TimerEditCheck->setInterval(1000);
    TimerEditCheck->setProperty("Tag", 3);
    frxCheck = new report::Report(this);
    frxCheck->setObjectName(QStringLiteral("frxCheck"));

    connect(btnPay, &QToolButton::clicked, this, ui::guard([this] { btnPayClick(); }));
    connect(btnPayOtch, &QToolButton::clicked, this, ui::guard([this] { btnPayOtchClick(); }));
    connect(btnDelLinesCheck, &QToolButton::clicked, this, ui::guard([this] { btnDelLinesCheckClick(); }));
    connect(btnReserved, &QToolButton::clicked, this, ui::guard([this] { btnReservedClick(); }));
    connect(sBitBtn1, &QToolButton::clicked, this, ui::guard([this] { sBitBtn1Click(); }));
    connect(btnFasovka, &QToolButton::clicked, this, ui::guard([this] { Action1Execute(); }));
    connect(Action1, &QAction::triggered, this, ui::guard([this] { Action1Execute(); }));
    connect(btnToNaklad, &QToolButton::clicked, this, ui::guard([this] { btnToNakladClick(); }));
    connect(btnPrintCheck, &QToolButton::clicked, this, ui::guard([this] { btnPrintCheckClick(); }));
    connect(TimerEditCheck, &QTimer::timeout, this, ui::guard([this] { TimerEditCheckTimer(); }));
    return band;
}

void TfrmCheck::buildGridColumns()
{
    const QString money = QStringLiteral("0.00");
    grid::Column gnvls = grid::column("GNVLS", "ЖНВЛС", 20);
    gnvls.checkBoxes = true;
    gnvls.verticalTitle = true;
    DBGridEh1->setColumns({grid::column("TRADE_NAME", "Наименование", 250),
                           grid::column("FABR_NAME", "Производитель", 150),
                           grid::column("QNT_SALE", "Кол-во|упаковок", 70).editable(),
                           grid::column("TextFasovka", "Кол-во| фасованное", 85).aligned(Qt::AlignCenter),
                           grid::column("PRICE_SALE", "Цена продажи", 70).formatted(money),
                           grid::column("SUM_LINE", "Сумма", 70).formatted(money),
                           grid::column("DISCOUNT_PROC", "Скидка|%", 50).editable(),
                           grid::column("DISCOUNT_SUM", "Скидка|сумма", 60).formatted(money),
                           grid::column("PRICE_WITH_DISCOUNT", "Цена со скидкой", 70).formatted(money),
                           grid::column("SUM_WITH_DISCOUNT", "Итого", 70).formatted(money),
                           gnvls,
                           grid::column("QNT_BALANCE", "Остаток", 60),
                           grid::column("QNT_RESERVED", "Резерв", 60),
                           grid::column("FASOVKA", "Фасовка", 60).aligned(Qt::AlignCenter),
                           grid::column("GDATE", "Срок годности", 80)});
}

// ---- links ----

ReceiptSettings TfrmCheck::settings() const { return links_.settings ? links_.settings() : ReceiptSettings{}; }
ReceiptUser TfrmCheck::user() const { return links_.user ? links_.user() : ReceiptUser{}; }

bool TfrmCheck::IsTabShown() const
{
    return links_.isTabActive ? links_.isTabActive() : isVisible();
}

// ---- show and hide ----

void TfrmCheck::FormShow()
{
    try {
        TrCheck.ensureStarted();
        openLines();
        if (links_.gridLayouts && links_.gridSettings)
            grid::loadManagedGrid(*links_.gridLayouts, *links_.gridSettings, this, DBGridEh1, mnuConfig);
        else if (gridLayoutsAvailable())
            grid::showLayout(this, DBGridEh1, mnuConfig);
        if (Tag != 0) {
            SQLCheckData.setParam(QStringLiteral("ID"), Tag);
            SQLCheckData.execute();
            if (SQLCheckData.next()) {
                edtClientName->setText(SQLCheckData.value(QStringLiteral("NAME_CLIENT")).toString());
                // The percent keeps its decimals (a rule of 7.5 % stays 7.5 %).
                DiscountPercent = fb::Decimal::fromDouble(SQLCheckData.value(QStringLiteral("PROC_DISCOUNT_CHECK")).toDouble(), 2).toDouble();
            } else {
                edtClientName->clear();
            }
            SQLCheckData.close();
            TrCheck.commitRetaining();
        } else {
            ResetDiscounts();
        }
    } catch (const fb::Error &error) {
        failed(error);
    }
    edtNal->clear();
    lblSdacha->clear();
    ShowHotKeyHints();
    SetupPayTypes();
    mnuPrint->clear();
    if (links_.buildPrintMenu)
        links_.buildPrintMenu(mnuPrint, this);
    btnPrintNaklad->setVisible(mnuPrint->actions().size() > 2);
    shown_ = true;
}

void TfrmCheck::FormHide()
{
    removeFloatingEdit();
    if (links_.gridLayouts && links_.gridSettings) {
        grid::saveManagedGrid(*links_.gridLayouts, *links_.gridSettings, this, DBGridEh1);
    } else if (gridLayoutsAvailable()) {
        try {
            grid::hideLayout(this, DBGridEh1);
        } catch (const fb::Error &error) {
            reportError(error);
        }
    }
}

bool TfrmCheck::ConfirmLogout()
{
    if (!printed_.hasEntry())
        return true;
    const auto answer = ui::showMessage(QStringLiteral("Вопрос"), receipt::printedReceiptLogoutText(printed_.entry()->checkId),
                                        ui::Icon::Question, ui::buttons::YesNo, ui::Button::No);
    if (answer != ui::Button::Yes)
        return false;
    printed_.forget();
    journal().clear(); // the receipt goes with the connection
    return true;
}

// ---- the receipt ----

void TfrmCheck::NewReceipt()
{
    SQLNewCheck.setParam(QStringLiteral("USER_ID"), user().id);
    SQLNewCheck.execute();
    SQLNewCheck.next();
    Tag = SQLNewCheck.value(QStringLiteral("CHECK_ID")).toInt();
    const double percent = SQLNewCheck.value(QStringLiteral("PROC_DISCOUNT_CHECK")).toDouble();
    SQLNewCheck.close();
    TrCheck.commitRetaining();
    written_ = receipt::checkParamsOf(Tag, {}, 0, user().id); // as the row was inserted
    // The row's percent as its insert gave it.
    showDiscountButtons(percent);
    resetForNewReceipt();
    ShowHotKeyHints();
    showNoLines(); // a new receipt has none
}

void TfrmCheck::resetForNewReceipt()
{
    if (links_.showLineCount)
        links_.showLineCount(0);
    btnType1->setChecked(true);
    SelectTypePay(btnType1);
    btnWithoutDiscount->setChecked(true);
    DiscountPercent = 0;
    edtNal->clear();
    lblSdacha->clear();
}

void TfrmCheck::forgetReceipt()
{
    Tag = 0;
    written_.reset();
    CurrentLinePos = -1;
    edtNal->clear();
    lblSdacha->clear();
}

void TfrmCheck::AddStockLine(int StockLineId, double Quantity)
{
    if (refuseFrozen())
        return;
    try {
        if (Tag == 0)
            NewReceipt();
        TrCheck.commitRetainingIfRun();
        {
            DBGridEh1->setUpdatesEnabled(false);
            const auto resume = qScopeGuard([this] { DBGridEh1->setUpdatesEnabled(true); });
            const int row = lineOfStock(StockLineId);
            if (row >= 0) {
                setCurrentLine(row);
                const Qty before = qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_SALE")));
                SQLCheckLinesQNT_SALEChange(row, qtyParam(before + qtyOf(Quantity)));
                SetDiscount(nullptr);
            } else {
                addLine(StockLineId, Quantity); // at the price the stock line has when written
            }
        }
        const int current = currentLine();
        if (current >= 0)
            SQLCheckLinesQNT_SALEChange(current, SQLCheckLines.value(current, QStringLiteral("QNT_SALE")));
    } catch (const fb::Error &error) {
        failed(error);
    }
    btnToNaklad->setEnabled(SQLCheckLines.rowCount() > 0 && user().enNakladEdit);
}

void TfrmCheck::addLine(int stockLineId, double quantity)
{
    int row = -1;
    // One step: the line, the receipt's discount on the lines, the row's totals.
    const auto step = [&] {
        // Every line written is read back as written; of the others only the current
        // one is read again, for its balance: by the statement that adds the line
        // when the discount writes no line after it.
        const int current = currentLine();
        const bool withAdded = row < 0 && current >= 0 && linesOffPercent(DiscountPercent).isEmpty();
        row = insertLine(row, stockLineId, quantity, withAdded ? current : -1);
        applyDiscountToLines(DiscountPercent);
        if (!withAdded && current >= 0 && current != row)
            SQLCheckLines.refreshRow(current);
        showHeldLines();
    };
    try {
        writeLines(step, ReceiptLock::ByWrite);
    } catch (const receipt::NoFreeStock &refusal) {
        showError(refusal.message());
        if (SQLCheckLines.rowCount() == (row >= 0 ? 1 : 0)) // none but the row rolled back
            CurrentLinePos = -1;
        SetDiscount(nullptr); // the lines read again: the row held went with the rollback
    }
}

int TfrmCheck::insertLine(int row, int stockLineId, double quantity, int currentRow)
{
    const Qty requested = qtyOf(quantity);
    if (row < 0) {
        row = appendAddedLine(stockLineId, requested, currentRow);
    } else {
        lockOwnReceipt();
        SQLCheckLines.refreshRow(row); // written by the attempt before; its balance read again
    }
    // The row as the database made it, after the reservation: its free balance holds.
    const Qty freeBalance = qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_BALANCE")));
    const LineQuantity none{0, qMax(1, SQLCheckLines.value(row, QStringLiteral("FASOVKA")).toInt()), std::nullopt};
    const LineQuantity wanted{requested, none.unitsPerPack, std::nullopt};
    const LineQuantity capped = receipt::cappedByStock(freeBalance, none, wanted, requested);
    if (capped.packs == requested)
        return row;
    SQLCapLine.setParam(QStringLiteral("QNT_SALE"), qtyParam(capped.packs));
    SQLCapLine.setParam(QStringLiteral("CHECK_ID"), Tag);
    SQLCapLine.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLineId);
    SQLCapLine.execute();
    SQLCheckLines.refreshRow(row);
    return row;
}

int TfrmCheck::appendAddedLine(int stockLineId, Qty quantity, int currentRow)
{
    SQLAddLine.setParam(QStringLiteral("CHECK_ID"), Tag);
    SQLAddLine.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLineId);
    SQLAddLine.setParam(QStringLiteral("QNT_SALE"), qtyParam(quantity));
    SQLAddLine.setParam(QStringLiteral("DISCOUNT_PROC"), percentParam(DiscountPercent));
    SQLAddLine.setParam(QStringLiteral("CURRENT_LINE_ID"),
                        currentRow >= 0 ? SQLCheckLines.value(currentRow, QStringLiteral("ID")) : QVariant());
    SQLAddLine.execute();
    const auto done = qScopeGuard([this] { SQLAddLine.close(); });
    // The rows wanted read, the cursor is let go without its end.
    const int wanted = currentRow >= 0 ? 2 : 1;
    int row = -1;
    for (int read = 0; read < wanted && SQLAddLine.next(); ++read) {
        if (SQLAddLine.value(QStringLiteral("ID")).isNull())
            throw receipt::ReceiptTaken(Tag); // nothing written
        if (SQLAddLine.value(QStringLiteral("PRIHOD_DOC_TOVAR")).toInt() == stockLineId)
            row = SQLCheckLines.appendRead(SQLAddLine);
        else if (currentRow >= 0)
            SQLCheckLines.assignRead(currentRow, SQLAddLine);
    }
    return row >= 0 ? row : SQLCheckLines.rowCount(); // not read back: no row
}

std::optional<double> TfrmCheck::ReceiptLineQuantity(int stockLineId)
{
    const int row = lineOfStock(stockLineId);
    if (row < 0)
        return std::nullopt;
    return toPacks(qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_SALE"))));
}

void TfrmCheck::DeleteReceiptLine(int stockLineId)
{
    const int row = lineOfStock(stockLineId);
    if (row < 0 || refuseFrozen())
        return;
    try {
        writeLines([this, row] { SQLCheckLines.deleteRow(row); });
        reopenLines();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

int TfrmCheck::lineOfStock(int stockLineId) const
{
    return SQLCheckLines.find(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLineId);
}

// ---- the lines ----

void TfrmCheck::openLines()
{
    SQLCheckLines.setParam(QStringLiteral("CHECK_ID"), Tag);
    SQLCheckLines.open();
    SQLCheckLinesAfterOpen();
}

void TfrmCheck::showNoLines()
{
    SQLCheckLines.setParam(QStringLiteral("CHECK_ID"), Tag);
    if (SQLCheckLines.fieldCount() == 0)
        SQLCheckLines.open(); // the fields are known from the first read
    else if (SQLCheckLines.rowCount() > 0)
        SQLCheckLines.close();
    SQLCheckLinesAfterOpen();
}

void TfrmCheck::reopenLines()
{
    rememberCurrentLine();
    openLines();
}

void TfrmCheck::rememberCurrentLine()
{
    const int row = currentLine();
    if (row >= 0)
        CurrentLinePos = SQLCheckLines.value(row, QStringLiteral("ID")).toInt();
}

void TfrmCheck::showHeldLines()
{
    rememberCurrentLine();
    SQLCheckLinesAfterOpen();
}

int TfrmCheck::currentLine() const
{
    const int row = DBGridEh1->currentSourceRow();
    return row >= 0 && row < SQLCheckLines.rowCount() ? row : -1;
}

void TfrmCheck::setCurrentLine(int row)
{
    if (row < 0 || row >= SQLCheckLines.rowCount())
        return;
    CurrentLinePos = SQLCheckLines.value(row, QStringLiteral("ID")).toInt();
    DBGridEh1->setCurrentRow(DBGridEh1->gridModel()->rowOfSourceRow(row));
}

void TfrmCheck::SQLCheckLinesAfterOpen()
{
    QList<LineSums> sums;
    const int quantityField = SQLCheckLines.fieldIndex(QStringLiteral("QNT_SALE"));
    const int priceField = SQLCheckLines.fieldIndex(QStringLiteral("PRICE_SALE"));
    const int discountedField = SQLCheckLines.fieldIndex(QStringLiteral("PRICE_WITH_DISCOUNT"));
    for (int row = 0; row < SQLCheckLines.rowCount(); ++row) {
        const Qty quantity = qtyOf(SQLCheckLines.value(row, quantityField));
        sums.append({money::lineAmount(kopecksOf(SQLCheckLines.value(row, priceField)), quantity),
                     money::lineAmount(kopecksOf(SQLCheckLines.value(row, discountedField)), quantity)});
    }
    totals_ = receipt::totalsOf(sums);
    lblSummCheck->setText(formatMoney(totals_.afterDiscount));
    const int back = CurrentLinePos > 0 ? SQLCheckLines.find(QStringLiteral("ID"), CurrentLinePos) : -1;
    if (back >= 0)
        setCurrentLine(back);
    else if (SQLCheckLines.rowCount() > 0)
        setCurrentLine(0);
    if (IsTabShown())
        DBGridEh1->view()->setFocus();
    if (links_.showLineCount && isVisible())
        links_.showLineCount(totals_.positions);
    if (Tag != 0) {
        writeCheckParams();
        lblSumDiscount->setText(totals_.discount() > 0 ? formatMoney(totals_.discount()) : QString());
    } else {
        lblSumDiscount->clear();
    }
    edtNalChange();
    SQLCheckLinesAfterScroll();
}

void TfrmCheck::writeCheckParams()
{
    const fb::Decimal percent = fb::Decimal::fromDouble(DiscountPercent, 2);
    const CheckParams params = receipt::checkParamsOf(Tag, totals_, percent.value, user().id);
    if (written_ == params)
        return;
    SQLSetCheckParams.setParam(QStringLiteral("SUM_CHECK"), moneyParam(params.sum));
    SQLSetCheckParams.setParam(QStringLiteral("POSITIONS_IN_CHECK"), params.positions);
    SQLSetCheckParams.setParam(QStringLiteral("PROC_DISCOUNT_CHECK"), QVariant::fromValue(percent));
    SQLSetCheckParams.setParam(QStringLiteral("SUM_DISCOUNT_CHECK"), moneyParam(params.discount));
    SQLSetCheckParams.setParam(QStringLiteral("USER_ID"), params.userId);
    SQLSetCheckParams.setParam(QStringLiteral("ID"), Tag);
    SQLSetCheckParams.execute();
    const bool own = SQLSetCheckParams.rowsAffected() > 0;
    if (writeDepth_ == 0)
        TrCheck.commitRetaining(); // else with the step under way
    written_ = own ? std::optional<CheckParams>(params) : std::nullopt;
}

void TfrmCheck::SQLCheckLinesAfterScroll()
{
    const int row = currentLine();
    btnFasovka->setEnabled(row >= 0 && SQLCheckLines.value(row, QStringLiteral("FASOVKA")).toInt() > 1);
}

bool TfrmCheck::lineEdited(int row, const QString &field, const QVariant &value)
{
    if (refuseFrozen())
        return false;
    try {
        if (field == QLatin1String("QNT_SALE"))
            return SQLCheckLinesQNT_SALEChange(row, value);
        if (field == QLatin1String("DISCOUNT_PROC")) {
            const auto percent = fb::Decimal::fromString(value.toString());
            if (!percent)
                return false;
            return postLine(row, {{field, QVariant::fromValue(percent->rescaled(2))}});
        }
    } catch (const fb::Error &error) {
        failed(error);
    }
    return false;
}

bool TfrmCheck::SQLCheckLinesQNT_SALEChange(int row, const QVariant &value)
{
    const auto typed = fb::Decimal::fromString(value.toString());
    if (!typed)
        return false;
    const QVariant units = SQLCheckLines.value(row, QStringLiteral("QNT_FASOVKA"));
    const LineQuantity before{qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_SALE"))),
                              SQLCheckLines.value(row, QStringLiteral("FASOVKA")).toInt(),
                              units.isNull() ? std::nullopt : std::optional<int>(units.toInt())};
    const auto after = receipt::applyQuantityRule(before, typed->rescaled(4).value,
                                                  qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_BALANCE"))));
    if (!after)
        return false; // 0 or below: the old quantity stays
    if (after->packs == before.packs && after->units == before.units)
        return true;
    const int stockLineId = SQLCheckLines.value(row, QStringLiteral("PRIHOD_DOC_TOVAR")).toInt();
    setCurrentLine(row);
    try {
        writeLines([&] {
            SQLCheckLines.updateRow(row, quantityChanges(*after));
            // The screen's balance may be old: another till may have reserved meanwhile.
            const LineQuantity capped =
                locks_.cappedByStock(stockLineId, before, *after, typed->rescaled(4).value);
            if (capped.packs != after->packs || capped.units != after->units)
                SQLCheckLines.updateRow(row, quantityChanges(capped));
        });
    } catch (const receipt::NoFreeStock &refusal) {
        showError(refusal.message());
    }
    afterPost();
    return true;
}

QVariantMap TfrmCheck::quantityChanges(const LineQuantity &quantity)
{
    QVariantMap changes{{QStringLiteral("QNT_SALE"), qtyParam(quantity.packs)}};
    if (quantity.units)
        changes.insert(QStringLiteral("QNT_FASOVKA"), *quantity.units);
    return changes;
}

bool TfrmCheck::postLine(int row, const QVariantMap &changes)
{
    setCurrentLine(row);
    writeLines([this, row, &changes] { SQLCheckLines.updateRow(row, changes); });
    afterPost();
    return true;
}

void TfrmCheck::afterPost()
{
    reopenLines();
    focusNameColumn();
}

void TfrmCheck::writeLines(const std::function<void()> &write, ReceiptLock lock)
{
    if (writeDepth_ > 0) {
        write(); // part of the step under way, which locks and commits
        return;
    }
    ++writeDepth_;
    const auto done = qScopeGuard([this] { --writeDepth_; });
    SQLCheckLines.setAutoCommit(false);
    const auto restore = qScopeGuard([this] { SQLCheckLines.setAutoCommit(true); });
    try {
        receipterrors::retryConcurrent([this, &write, lock] {
            if (lock == ReceiptLock::First)
                lockOwnReceipt();
            write();
        });
        TrCheck.commitRetaining();
    } catch (const fb::Error &) {
        written_.reset(); // the totals may have gone with the rollback
        try {
            TrCheck.rollbackRetaining();
        } catch (const fb::Error &) {
            // the connection is gone, and its work with it
        }
        throw;
    }
}

void TfrmCheck::lockOwnReceipt()
{
    if (Tag != 0 && locks_.lockOwnReceipt(Tag) != receipt::ReceiptOwner::Own)
        throw receipt::ReceiptTaken(Tag);
}

void TfrmCheck::focusNameColumn()
{
    const int row = DBGridEh1->currentRow();
    const int column = DBGridEh1->columnOfField(QStringLiteral("TRADE_NAME"));
    if (row >= 0 && column >= 0)
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->gridModel()->index(row, column));
}

void TfrmCheck::N1Click()
{
    const int row = currentLine();
    if (row < 0 || refuseFrozen())
        return;
    try {
        writeLines([this, row] { SQLCheckLines.deleteRow(row); });
        CurrentLinePos = -1;
        openLines();
        setCurrentLine(0);
    } catch (const fb::Error &error) {
        failed(error);
    }
}

void TfrmCheck::btnDelLinesCheckClick()
{
    if (refuseFrozen())
        return;
    try {
        writeLines([this] {
            while (SQLCheckLines.rowCount() > 0)
                SQLCheckLines.deleteRow(0);
        });
    } catch (const fb::Error &error) {
        failed(error);
        return;
    }
    Tag = 0;
    ResetDiscounts();
    CurrentLinePos = -1;
    openLines();
    setClient(0, {});
}

// ---- hold, hand-off, itemised receipt, portions ----

void TfrmCheck::letGoOfReceipt()
{
    removeFloatingEdit();
    forgetReceipt();
    ResetDiscounts();
    setClient(0, {});
}

bool TfrmCheck::btnReservedClick()
{
    if (refuseFrozen())
        return false;
    try {
        if (Tag > 0) {
            TrCheck.commitRetaining();
            if (!heldreceipts::holdReceipt(db_, Tag)) {
                holdRefused();
                return false;
            }
        }
        letGoOfReceipt();
        openLines();
    } catch (const fb::Error &error) {
        failed(error);
        return false;
    }
    if (links_.afterHold)
        links_.afterHold();
    return true;
}

void TfrmCheck::holdRefused()
{
    switch (locks_.receiptOwner(Tag)) {
    case receipt::ReceiptOwner::Gone:
        // Nothing is lost: the receipt and its lines stay on the screen.
        showError(heldreceipts::holdFailedText(Tag));
        break;
    case receipt::ReceiptOwner::Own:
        showError(receipterrors::concurrentChangeText()); // its row was held elsewhere a moment
        break;
    case receipt::ReceiptOwner::Taken:
        receiptTaken();
        break;
    }
}

void TfrmCheck::TakeRecalledReceipt(int checkId)
{
    removeFloatingEdit();
    Tag = 0;
    CurrentLinePos = -1;
    resetForNewReceipt();
    Tag = checkId;
    written_.reset(); // the row as the held list left it
    TrCheck.ensureStarted();
    TrCheck.commitRetaining(); // the recall is committed on its own transaction
    BuildDiscountButtons();
    FormShow();
}

void TfrmCheck::btnToNakladClick()
{
    if (refuseFrozen())
        return;
    try {
        if (Tag != 0 && locks_.receiptOwner(Tag) == receipt::ReceiptOwner::Taken) {
            receiptTaken();
            return;
        }
    } catch (const fb::Error &error) {
        failed(error);
        return;
    }
    const int documentId = Tag;
    letGoOfReceipt();
    try {
        if (TrCheck.isActive())
            TrCheck.commit();
    } catch (const fb::Error &error) {
        failed(error);
        return;
    }
    if (links_.invoiceHandOff)
        links_.invoiceHandOff->ReceiveDocument(documentId);
}

ItemisedReceiptValues TfrmCheck::ItemisedValues() const
{
    ItemisedReceiptValues receipt = itemisedReceiptHeader(settings());
    receipt.cash = edtNal->text();
    receipt.discountSum = lblSumDiscount->text();
    receipt.change = lblSdacha->text();
    receipt.discountPercent = DiscountPercent;
    receipt.checkId = Tag;
    receipt.userName = user().name;
    return receipt;
}

namespace {

// The receipt lines as they stand, every column, for the report to walk.
report::DatasetPtr linesSnapshot(const fb::Dataset &lines)
{
    auto rows = std::make_shared<report::MemoryDataset>(lines.fieldNames());
    for (int row = 0; row < lines.rowCount(); ++row) {
        QVariantList values;
        for (int field = 0; field < lines.fieldCount(); ++field)
            values << lines.value(row, field);
        rows->addRow(std::move(values));
    }
    return rows;
}

}

void TfrmCheck::btnPrintCheckClick()
{
    desk::printItemisedReceipt(*frxCheck, settings(), linesSnapshot(SQLCheckLines), ItemisedValues(), this);
}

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
    if (zReportTaken && links_.backupWithZReport && links_.backupWithZReport() && links_.logout)
        links_.logout();
}

void TfrmCheck::Action1Execute()
{
    const int row = currentLine();
    if (row < 0 || SQLCheckLines.value(row, QStringLiteral("FASOVKA")).toInt() <= 1 || refuseFrozen())
        return;
    const int lineId = SQLCheckLines.value(row, QStringLiteral("ID")).toInt();
    const auto split = askPortion(this, SQLCheckLines.value(row, QStringLiteral("TRADE_NAME")).toString(),
                                  SQLCheckLines.value(row, QStringLiteral("FABR_NAME")).toString(),
                                  SQLCheckLines.value(row, QStringLiteral("QNT_FASOVKA")).toInt(),
                                  SQLCheckLines.value(row, QStringLiteral("FASOVKA")).toInt());
    if (!split)
        return;
    // The dialog ran modally: the line is found again by its id.
    const int now = SQLCheckLines.find(QStringLiteral("ID"), lineId);
    if (now < 0)
        return;
    try {
        // Whole packs + rest / pack size, in the quantity's own steps; the quantity
        // rule then caps it at the free balance and sets the units from it.
        const Qty packs = Qty(split->wholePacks) * kQtyOne
                          + receipt::divideRoundHalfEven(Qty(split->restUnits) * kQtyOne, split->packSize);
        if (!SQLCheckLinesQNT_SALEChange(now, qtyParam(packs)))
            reopenLines();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

void TfrmCheck::ShowHotKeyHints()
{
    const std::pair<const char16_t *, QLabel *> hints[] = {
        {u"Провести чек", lblShorkKeyPay}, {u"Отчет об оплатах", lblOtchAboutPays}, {u"Очистить чек", lblDelLinesCheck}, {u"Отложить чек", lblReserved}, {u"Кассовые отчеты", lblShortKeyXZOtch}, {u"Расфасовать товар", lblDevBtns}, {u"Печать товарного чека", lblPrintCheck}};
    for (const auto &hint : hints)
        hint.second->clear();
    lblNal->setText(QStringLiteral("Наличных"));
    try {
        SQLHotKeyHints.execute();
        while (SQLHotKeyHints.next()) {
            const QString action = SQLHotKeyHints.value(0).toString();
            const QString key = SQLHotKeyHints.value(1).toString().trimmed();
            if (action == QStringView(u"Ввести наличность"))
                lblNal->setText(QStringLiteral("Наличных (%1)").arg(key));
            for (const auto &[name, label] : hints) {
                if (action == QStringView(name))
                    label->setText(key);
            }
        }
        SQLHotKeyHints.close();
    } catch (const fb::Error &error) {
        SQLHotKeyHints.close();
        reportError(error);
    }
}

void TfrmCheck::bindHotKeys(const hotkeys::ScreenActions &actions)
{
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
    if (watched == btnPrintCheck && event->type() == QEvent::MouseButtonRelease) {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        ui::guarded([&] { btnPrintCheckMouseUp(button); });
        return false;
    }
    QWidget *viewport = DBGridEh1->view()->viewport();
    if (watched == viewport && event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType() && child != FloatingEdit)
            child->installEventFilter(this);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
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
                DBGridEh1->view()->commitPendingEdit();
                reopenLines();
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
    if (!isVisible())
        return;
    const int column = DBGridEh1->view()->currentIndex().column();
    const QString field = column >= 0 && column < DBGridEh1->columnCount() ? DBGridEh1->column(column).fieldName : QString();
    switch (event->key()) {
    case Qt::Key_Escape:
        reopenLines();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        reopenLines();
        focusNameColumn();
        event->accept();
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    if (field == QLatin1String("QNT_SALE") || field == QLatin1String("DISCOUNT_PROC"))
        return; // the grid's own cell editor takes it
    desk::FloatingSearchEdit::openOver(DBGridEh1->view(), text, FloatingEdit, this,
                                       [this](const QString &typed) { floatingEditEnter(typed); });
    event->accept();
}

void TfrmCheck::removeFloatingEdit()
{
    if (FloatingEdit)
        FloatingEdit->dismiss();
}

void TfrmCheck::floatingEditEnter(const QString &text)
{
    try {
        SQLFindClient.setParam(QStringLiteral("NUM_CARD"), text);
        SQLFindClient.execute();
        const bool found = SQLFindClient.next();
        const int clientId = found ? SQLFindClient.value(QStringLiteral("ID")).toInt() : 0;
        const QString name = found ? SQLFindClient.value(QStringLiteral("NAME_CLIENT")).toString() : QString();
        SQLFindClient.close();
        if (found) {
            if (refuseFrozen())
                return;
            setClient(clientId, name);
            if (Tag != 0)
                storeClient();
        } else if (links_.searchStock) {
            links_.searchStock(text);
        }
        reopenLines();
    } catch (const fb::Error &error) {
        failed(error);
    }
    DBGridEh1->view()->setFocus();
}

// ---- discounts ----

QList<QToolButton *> TfrmCheck::discountButtons() const
{
    QList<QToolButton *> buttons;
    for (QAbstractButton *button : discountGroup_->buttons())
        if (button != btnWithoutDiscount)
            buttons.append(static_cast<QToolButton *>(button));
    return buttons;
}

void TfrmCheck::ResetDiscounts()
{
    for (QToolButton *button : discountButtons()) {
        if (tagOf(button) > 0) {
            discountGroup_->removeButton(button);
            delete button;
        }
    }
    discountSpecs_.clear();
    btnWithoutDiscount->setChecked(true);
    lblSumDiscount->clear();
    btnToNaklad->setEnabled(user().enNakladEdit);
}

void TfrmCheck::BuildDiscountButtons()
{
    SQLGetCheckParams.setParam(QStringLiteral("ID"), Tag);
    SQLGetCheckParams.execute();
    const bool hasRow = SQLGetCheckParams.next();
    const double percent = hasRow ? SQLGetCheckParams.value(0).toDouble() : 0;
    SQLGetCheckParams.close();
    showDiscountButtons(hasRow ? std::optional<double>(percent) : std::nullopt);
}

void TfrmCheck::showDiscountButtons(std::optional<double> receiptPercent)
{
    ResetDiscounts();
    const bool hasRow = receiptPercent.has_value();
    const double percent = receiptPercent.value_or(0);
    QList<DiscountRule> rules;
    SQLListDiscounts.execute();
    while (SQLListDiscounts.next())
        rules.append(DiscountRule{SQLListDiscounts.value(QStringLiteral("VALUE_DISCOUNT")).toDouble()});
    SQLListDiscounts.close();
    discountSpecs_ = receipt::discountButtonsOf(rules);
    auto *row = static_cast<QHBoxLayout *>(pnlDiscount->layout());
    int position = row->indexOf(btnWithoutDiscount) + 1;
    for (const DiscountButtonSpec &spec : discountSpecs_) {
        auto *button = new QToolButton(pnlDiscount);
        button->setObjectName(QStringLiteral("btnDiscount%1").arg(spec.tag));
        button->setText(spec.caption);
        button->setProperty("Tag", spec.tag);
        button->setCheckable(true);
        button->setMinimumWidth(kTypeButtonWidth);
        discountGroup_->addButton(button);
        row->insertWidget(position++, button);
        connect(button, &QToolButton::clicked, this, ui::guard([this, button] { SetDiscount(button); }));
        if (hasRow && spec.tag == receipt::discountTag(percent))
            button->setChecked(true);
    }
    if (!hasRow || receipt::discountTag(percent) == 0)
        btnWithoutDiscount->setChecked(true);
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
    if (Sender && refuseFrozen()) {
        pressDiscountTag(receipt::discountTag(DiscountPercent));
        return;
    }
    const double percent = Sender ? tagOf(Sender) / 100.0 : DiscountPercent;
    try {
        DBGridEh1->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { DBGridEh1->setUpdatesEnabled(true); });
        applyDiscountToLines(percent);
        if (Sender)
            DiscountPercent = percent;
        reopenLines();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

QList<int> TfrmCheck::linesOffPercent(double percent) const
{
    const fb::Decimal wanted = fb::Decimal::fromDouble(percent, 2);
    const int field = SQLCheckLines.fieldIndex(QStringLiteral("DISCOUNT_PROC"));
    QList<int> rows;
    for (int row = 0; row < SQLCheckLines.rowCount(); ++row) {
        const QVariant now = SQLCheckLines.value(row, field);
        if (now.isNull() || !(fb::Decimal::fromDouble(now.toDouble(), 2) == wanted))
            rows << row;
    }
    return rows;
}

void TfrmCheck::applyDiscountToLines(double percent)
{
    // Only lines with another percent are written: a line added leaves the others alone.
    const QList<int> rows = linesOffPercent(percent);
    if (rows.isEmpty())
        return;
    writeLines([this, &rows, percent] {
        for (const int row : rows)
            SQLCheckLines.updateRow(row, {{QStringLiteral("DISCOUNT_PROC"), percentParam(percent)}});
    });
}

// ---- client ----

void TfrmCheck::setClient(int clientId, const QString &name)
{
    clientId_ = clientId;
    edtClientName->setProperty("Tag", clientId);
    edtClientName->setText(name);
}

void TfrmCheck::storeClient()
{
    SQLSetClient.setParam(QStringLiteral("CLIENT_ID"), clientId_);
    SQLSetClient.setParam(QStringLiteral("ID"), Tag);
    SQLSetClient.execute();
    const bool own = SQLSetClient.rowsAffected() > 0;
    TrCheck.commitRetaining();
    if (!own)
        throw receipt::ReceiptTaken(Tag);
    SQLSetClientAfterExecute();
}

void TfrmCheck::SQLSetClientAfterExecute()
{
    QVariant discount;
    if (clientId_ != 0) {
        SQLGetClientData.setParam(QStringLiteral("ID"), clientId_);
        SQLGetClientData.execute();
        if (SQLGetClientData.next())
            discount = SQLGetClientData.value(QStringLiteral("DISCOUNT_PROC"));
        SQLGetClientData.close();
    }
    DiscountPercent = receipt::clientDiscountPercent(discount);
    pressDiscountTag(receipt::pressedDiscountTag(discountSpecs_, DiscountPercent, tagOf(discountGroup_->checkedButton())));
    SetDiscount(nullptr);
}

void TfrmCheck::edtClientNameButtonClick()
{
    TfrmSelClient *picker = links_.clientPicker;
    if (!picker || refuseFrozen())
        return;
    picker->SelectedClientId = clientId_;
    picker->SelectedClientName = edtClientName->text();
    try {
        if (picker->Execute() != QDialog::Accepted || picker->SelectedClientId == clientId_)
            return;
        setClient(picker->SelectedClientId, picker->SelectedClientName);
        if (Tag != 0)
            storeClient();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

void TfrmCheck::sSpeedButton2Click()
{
    if (refuseFrozen())
        return;
    setClient(0, {});
    if (Tag == 0)
        return;
    try {
        storeClient();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

// ---- payment types and cash ----

void TfrmCheck::SetupPayTypes()
{
    const ReceiptUser current = user();
    const PayTypeBand band = receipt::buildPayTypeBand(settings().payTypes, current.withKKMPay, current.withoutKKMPay,
                                                       links_.payTypeIds ? links_.payTypeIds() : QStringList());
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
    if (ReceiptFrozen() && tagOf(Sender) != payTypeId_) {
        refuseFrozen();
        for (QAbstractButton *button : typeGroup_->buttons())
            if (tagOf(button) == payTypeId_)
                button->setChecked(true);
        return;
    }
    payTypeId_ = tagOf(Sender);
    lblSummCheck->setProperty("Tag", payTypeId_);
    const bool cash = payTypeId_ == kCashPayTypeId;
    edtNal->setVisible(cash);
    lblNal->setVisible(cash);
    lblSdacha->setVisible(cash);
    lblSdachaTitle->setVisible(cash);
    if (auto *item = qobject_cast<QAction *>(Sender)) {
        btnNoKKM->setChecked(true);
        btnNoKKM->setText(item->text());
    } else if (auto *button = qobject_cast<QToolButton *>(Sender)) {
        button->setChecked(true);
    }
    edtNalChange();
}

void TfrmCheck::edtNalChange()
{
    lblSdacha->setText(receipt::changeText(edtNal->text(), totals_.afterDiscount));
}

// ---- payment ----

ReceiptToPay TfrmCheck::receiptToPay()
{
    QHash<int, QVariant> balances;
    lineBalances_.setParam(QStringLiteral("CHECK_ID"), Tag);
    lineBalances_.execute();
    while (lineBalances_.next())
        balances.insert(lineBalances_.value(0).toInt(), lineBalances_.value(1));
    lineBalances_.close();
    ReceiptToPay receipt;
    receipt.checkId = Tag;
    for (int row = 0; row < SQLCheckLines.rowCount(); ++row) {
        PaymentLine line;
        line.name = SQLCheckLines.value(row, QStringLiteral("TRADE_NAME")).toString();
        line.priceWithDiscount = kopecksOf(SQLCheckLines.value(row, QStringLiteral("PRICE_WITH_DISCOUNT")));
        line.quantity = qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_SALE")));
        const int stockLineId = SQLCheckLines.value(row, QStringLiteral("PRIHOD_DOC_TOVAR")).toInt();
        line.freeBalance = qtyOf(balances.value(stockLineId, SQLCheckLines.value(row, QStringLiteral("QNT_BALANCE"))));
        line.minimum = qtyOf(SQLCheckLines.value(row, QStringLiteral("MIN_QNT")));
        receipt.lines.append(line);
    }
    receipt.totals = totals_;
    receipt.discountPercent = DiscountPercent;
    receipt.payTypeId = payTypeId_;
    receipt.cashText = edtNal->text();
    receipt.user = user();
    return receipt;
}

PrintedJournal TfrmCheck::journal() const
{
    return PrintedJournal(PrintedJournal::pathFor(db_.isConnected() ? db_.options().database : QString()));
}

FiscalRegisterFactory TfrmCheck::registers() const
{
    return links_.registers ? links_.registers : FiscalRegisterFactory(&KKMFiscalRegister::create);
}

void TfrmCheck::btnPayClick()
{
    if (Tag == 0 || SQLCheckLines.rowCount() == 0 || LongTaskGuard::isRunning() || !settleRecordedReceipt())
        return;
    PrintedJournal durable = journal();
    ReceiptPayment payment(db_, TrCheck, printed_, durable, closer_, locks_, snapshots_);
    PaymentResult result;
    {
        DBGridEh1->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { DBGridEh1->setUpdatesEnabled(true); });
        try {
            result = payment.pay(receiptToPay(), settings(), registers());
        } catch (const fb::Error &error) {
            failed(error);
            return;
        }
    }
    if (result.connectionLost && links_.connectionLost) {
        lostConnection(); // the journal keeps the printed sale for the next login
        return;
    }
    showPaymentResult(result);
    if (result.refusal == PaymentRefusal::ReceiptTaken) {
        receiptTaken(false); // told by the payment's result
        return;
    }
    if (result.outcome == PaymentOutcome::Refused && result.refusal != PaymentRefusal::NotConnected)
        return; // the screen stays as it was
    DBGridEh1->view()->setFocus();
    if (!ReceiptFrozen())
        setClient(0, {});
}

void TfrmCheck::showPaymentResult(const PaymentResult &result)
{
    if (result.outcome == PaymentOutcome::Closed) {
        afterClosed();
        return;
    }
    const QString text = receipt::paymentResultText(result, Tag);
    if (text.isEmpty())
        return;
    if (result.outcome == PaymentOutcome::CloseFailed)
        ui::showUnderTitle(text, ui::Icon::Error); // the platform's standard error box
    else
        showError(text);
}

void TfrmCheck::afterClosed()
{
    forgetReceipt();
    ResetDiscounts();
    try {
        // A commit-retaining keeps the snapshot the transaction started with, and no
        // record version made since can be collected while it lives: the stock lines
        // sold grow chains that every locked update walks. The closed receipt ends it.
        TrCheck.commit();
        showNoLines();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

bool TfrmCheck::ReceiptFrozen() const
{
    return Tag != 0 && printed_.printedNumber(Tag).has_value();
}

bool TfrmCheck::refuseFrozen()
{
    if (!ReceiptFrozen())
        return false;
    showError(receipt::printedReceiptFrozenText(Tag));
    return true;
}

void TfrmCheck::receiptTaken(bool tell)
{
    if (tell)
        showError(receipt::receiptTakenText(Tag));
    letGoOfReceipt();
    try {
        openLines();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

bool TfrmCheck::lostConnection()
{
    // The receipt stays with the database; the next login finds it (a printed one
    // through the journal).
    forgetReceipt();
    setClient(0, {});
    if (!links_.connectionLost)
        return false;
    links_.connectionLost();
    return true;
}

void TfrmCheck::failed(const fb::Error &error)
{
    if (dynamic_cast<const receipt::ReceiptTaken *>(&error)) {
        receiptTaken();
        return;
    }
    if (receipterrors::isConnectionLost(error)) {
        if (!lostConnection())
            reportError(error);
        return;
    }
    reportError(error);
    try {
        reopenLines();
    } catch (const fb::Error &again) {
        if (receipterrors::isConnectionLost(again) && links_.connectionLost)
            links_.connectionLost();
        // anything else was shown once already
    }
}

// ---- recovery at login ----

void TfrmCheck::RecoverReceipts()
{
    PrintedJournal durable = journal();
    ReceiptRecovery recovery(db_, durable);
    try {
        const ReceiptRecovery::Report report = recovery.closeRecordedReceipt();
        switch (report.kind) {
        case ReceiptRecovery::Report::ClosedPrinted:
            ui::showMessage(QStringLiteral("Информация"), receipt::recoveryClosedText(report.receipt), ui::Icon::Information);
            break;
        case ReceiptRecovery::Report::Unconfirmed:
            askUnconfirmedPrint(recovery, report.receipt);
            break;
        case ReceiptRecovery::Report::Failed:
            showError(report.error);
            break;
        case ReceiptRecovery::Report::ClosedElsewhere:
            ui::showMessage(QStringLiteral("Внимание"), receipt::recoveryClosedElsewhereText(report.receipt, report.elsewhere),
                            ui::Icon::Warning);
            break;
        default:
            break;
        }
        printed_.forget();
        recovery.deleteOrphanedReceipts();
    } catch (const fb::Error &error) {
        reportError(error);
    }
}

bool TfrmCheck::settleRecordedReceipt()
{
    // A sale left undecided at the start keeps the journal; its question comes again
    // before another payment may take the journal's place.
    if (printed_.hasEntry() || !receipt::holdsAnother(journal(), db_.options().database, Tag))
        return true;
    RecoverReceipts();
    return !receipt::holdsAnother(journal(), db_.options().database, Tag);
}

void TfrmCheck::askUnconfirmedPrint(ReceiptRecovery &recovery, const CloseValues &receipt)
{
    const RegisterState device = receipt::readRegisterState(settings(), registers());
    const std::optional<bool> printed = ui::askYesNo(QStringLiteral("Вопрос"), receipt::recoveryQuestionText(receipt, device.lastDocument));
    const ReceiptRecovery::Report decided = recovery.decideUnconfirmed(printed, device.numKKM);
    if (decided.kind == ReceiptRecovery::Report::Failed)
        showError(decided.error);
}
