/*
 * Runs the revenue dialog. The date range, the user picker and three grouping boxes feed
 * bindRevenueQuery, and the resulting SQLPays rows fill both the grid and the "Выручка" report
 * dataset. Both datasets share one transaction, Tr: FormShow starts it, each re-read
 * commit-retains it and FormHide commits it. execute wraps the modal run in FormShow and FormHide.
 * FormShow fills the user list and sets both dates to today with preparing_ raised, so those
 * changes do not each start a query, then reads once.
 */
#include "workplace/revenue/UFormPaysSum.h"

#include "data/revenue/DatasetReportRows.h"
#include "data/revenue/RevenueSql.h"
#include "data/ui/grid/GridLayouts.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/NamedWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

// paysModel_ sits over SQLPays, so the grid shows whatever SQLPays holds after each open.
TfrmPaysSum::TfrmPaysSum(fb::Attachment &db, QWidget *parent) : QDialog(parent), Tr(db), SQLPays(db, Tr), SQLUsers(db, Tr), paysModel_(&SQLPays)
{
    setObjectName(QStringLiteral("frmPaysSum"));
    setWindowTitle(QStringLiteral("Выручка"));
    SQLPays.setSelectSql(QString::fromUtf8(revenuesql::kPays));
    SQLUsers.setSelectSql(QString::fromUtf8(revenuesql::kUsers));

    edtFrom = ui::named<QDateEdit>("edtFrom", this);
    edtTo = ui::named<QDateEdit>("edtTo", this);
    for (QDateEdit *date : {edtFrom, edtTo}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    edtSelUser = ui::named<QComboBox>("edtSelUser", this);
    cbByDate = ui::named<QCheckBox>("cbByDate", QStringLiteral("По датам"), this);
    cbByDiscounts = ui::named<QCheckBox>("cbByDiscounts", QStringLiteral("По скидкам"), this);
    cbByTypePay = ui::named<QCheckBox>("cbByTypePay", QStringLiteral("По видам оплат"), this);
    mnuPrint = ui::named<QMenu>("mnuPrint", this);
    mnuConfig = ui::named<QMenu>("mnuConfig", this);
    btnPrint = ui::named<ui::MenuButton>("btnPrint", this);
    btnPrint->setText(QStringLiteral("Печатать"));
    btnPrint->setMenu(mnuPrint);
    DBGridEh1 = ui::named<grid::DataGrid>("DBGridEh1", this);
    DBGridEh1->setModel(&paysModel_);
    DBGridEh1->setSettingsMenu(mnuConfig);
    const QString money = QStringLiteral("0.00");
    // SQLPaysBeforeOpen shows and hides DT, NAME_USER, NAME_PAY and PROC_DISCOUNT_CHECK by field
    // name, so renaming any of these fields here stops its column from following the check boxes.
    DBGridEh1->setColumns({grid::column("DT", "Дата", 80), grid::column("NAME_USER", "Пользователь", 150), grid::column("NAME_PAY", "Тип платежа", 120),
                           grid::column("FULL_SUMM", "Сумма|оплаченная", 90).formatted(money),
                           grid::column("DISCOUNT_SUMM", "Сумма|скидки", 90).formatted(money), grid::column("PROC_DISCOUNT_CHECK", "Процент скидки", 70),
                           grid::column("COUNT_CHECKS", "Кол-во чеков", 70), grid::column("AVG_IN_CHECK", "В среднем в чеке позиций", 90).formatted(money),
                           grid::column("AVG_CHECK", "Средний чек", 90).formatted(money)});
    frxReport1 = new report::Report(this);
    frxReport1->setObjectName(QStringLiteral("frxReport1"));
    frxReport1->setDataset(QStringLiteral("Выручка"), std::make_shared<DatasetReportRows>(SQLPays));
    // Only the two period variables are answered here, from the dialog's current dates; returning
    // false tells the report that this handler does not supply any other name.
    frxReport1->setVariableHandler([this](const QString &name, QVariant &value) {
        if (name == QStringLiteral("Начало периода"))
            value = edtFrom->date();
        else if (name == QStringLiteral("Конец периода"))
            value = edtTo->date();
        else
            return false;
        return true;
    });

    // Each of these signals goes through edtFromChange, which re-reads only when preparing_ is
    // false. Each runs under the handler guard, so a failing query does not escape the slot.
    connect(edtFrom, &QDateEdit::dateChanged, this, ui::guard([this] { edtFromChange(); }));
    connect(edtSelUser, qOverload<int>(&QComboBox::activated), this, ui::guard([this] { edtFromChange(); }));
    for (QCheckBox *box : {cbByDate, cbByDiscounts, cbByTypePay})
        connect(box, &QCheckBox::clicked, this, ui::guard([this] { edtFromChange(); }));

    auto *period = new QFormLayout;
    period->addRow(QStringLiteral("Документы с"), edtFrom);
    period->addRow(QStringLiteral("по"), edtTo);
    period->addRow(QStringLiteral("Пользователь"), edtSelUser);
    auto *flags = new QVBoxLayout;
    flags->addWidget(cbByDate);
    flags->addWidget(cbByDiscounts);
    flags->addWidget(cbByTypePay);
    auto *top = new QHBoxLayout;
    top->addLayout(period);
    top->addLayout(flags);
    top->addStretch();
    top->addWidget(btnPrint, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    resize(900, 500);
}

TfrmPaysSum::~TfrmPaysSum() = default;

void TfrmPaysSum::execute()
{
    // Show and hide run under the guard separately, so a failure while opening still lets the
    // dialog run, and the commit in FormHide still happens after it closes.
    ui::guarded([this] { FormShow(); });
    ui::runModal(*this);
    ui::guarded([this] { FormHide(); });
}

void TfrmPaysSum::FormShow()
{
    if (gridLayoutsAvailable())
        grid::showLayout(this, DBGridEh1, mnuConfig);
    if (buildPrintMenu)
        buildPrintMenu(mnuPrint, this);
    // Tr must be running before SQLUsers opens, because both datasets use it.
    Tr.ensureStarted();
    SQLUsers.open();
    edtSelUser->clear();
    for (int row = 0; row < SQLUsers.rowCount(); ++row)
        edtSelUser->addItem(SQLUsers.value(row, QStringLiteral("NAME_USER")).toString().trimmed(), SQLUsers.value(row, QStringLiteral("ID")));
    // Index 0 is the first user row read; selectedUserId hands that row's ID to the query.
    edtSelUser->setCurrentIndex(0);
    // preparing_ stays raised across both setDate calls, because edtFrom's dateChanged would
    // otherwise re-read with a half-set range. The single reread below uses both of today's dates.
    preparing_ = true;
    const QDate today = ui::clock().now().date();
    edtFrom->setDate(today);
    edtTo->setDate(today);
    preparing_ = false;
    reread();
}

void TfrmPaysSum::FormHide()
{
    // Tr is committed only when active, so a hide without a started transaction does nothing.
    if (Tr.isActive())
        Tr.commit();
}

void TfrmPaysSum::edtFromChange()
{
    // preparing_ starts true, so changes made from construction until FormShow has set the dates
    // are ignored.
    if (!preparing_)
        reread();
}

// An empty combo gives index -1, which maps to 0, the same value as a user row whose ID is 0.
int TfrmPaysSum::selectedUserId() const { return edtSelUser->currentIndex() < 0 ? 0 : edtSelUser->currentData().toInt(); }

void TfrmPaysSum::reread()
{
    // The dataset is closed before the transaction step. ensureStarted covers a Tr that is not yet
    // running, and commitRetaining then ends the work so far while keeping Tr active for the open
    // below.
    SQLPays.close();
    Tr.ensureStarted();
    Tr.commitRetaining();
    // Parameters are bound and columns toggled before the open, so the grid's columns match the
    // grouping that was asked for.
    SQLPaysBeforeOpen();
    SQLPays.open();
}

void TfrmPaysSum::SQLPaysBeforeOpen()
{
    const int user = selectedUserId();
    bindRevenueQuery(SQLPays, {edtFrom->date(), edtTo->date(), cbByDate->isChecked(), cbByDiscounts->isChecked(), cbByTypePay->isChecked(), user});
    const auto show = [this](const char *field, bool visible) {
        // A field the grid lacks gives a negative column, and that column is skipped. For example,
        // unchecking "По датам" hides DT.
        const int column = DBGridEh1->columnOfField(QString::fromLatin1(field));
        if (column >= 0)
            DBGridEh1->setColumnVisible(column, visible);
    };
    show("DT", cbByDate->isChecked());
    show("NAME_PAY", cbByTypePay->isChecked());
    show("PROC_DISCOUNT_CHECK", cbByDiscounts->isChecked());
    // The user-name column shows only when the selected ID is 0, which covers no selection or a
    // row with ID 0.
    show("NAME_USER", user == 0);
}
