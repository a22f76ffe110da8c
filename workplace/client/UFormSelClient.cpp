/*
 * Runs the client picker over TBL_CLIENTS: a dataset on its own transaction feeds the grid through
 * a model, and the filter text and the kind list become the enabled conditions and parameters of
 * its select. execute() starts the transaction and opens the list, runs the dialog modally, then
 * stops the timer, commits and closes the dataset, so the list is live only while the picker
 * shows. Typing restarts a single-shot timer whose run reopens the list and keeps the current
 * client when it is still there. Adding a client takes a new ID, runs the card, appends the row
 * and commits while retaining the transaction.
 */
#include "workplace/client/UFormSelClient.h"
#include "workplace/client/UFormClientCard.h"
#include "data/client/ClientCardRules.h"
#include "platform/db/Statement.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "platform/ui/DialogRunner.h"

#include "platform/ui/HandlerGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One column list shared by the select, insert and refresh statements; the insert's parameter list
// is written out separately, so its order must follow this one.
const char *const kClientColumns = "ID, SERVER_ID, NUM_CARD, NAME_CLIENT, PHONE_CLIENT, SUM_CLIENT, DISCOUNT_PROC, FULL_NAME_CLIENT, "
                                   "TYPE_CLIENT, ADDRESS_CLIENT, BANK_CLIENT, BASE_ID, CHANGED";

} // namespace

TfrmSelClient::TfrmSelClient(fb::Attachment &db, QWidget *parent)
    : QDialog(parent), edtFilter(new QLineEdit(this)), cmbTypeClient(new QComboBox(this)), sBitBtn3(new QPushButton(QStringLiteral("Добавить клиента"), this)),
      DBGridEh1(new grid::DataGrid(this)), btnOk(new QPushButton(QStringLiteral("Выбрать"), this)),
      btnCancel(new QPushButton(QStringLiteral("Не выбирать"), this)), Timer1(new QTimer(this)), frmClientCard(new TfrmClientCard(this)), TrSelClient(db),
      SQLSelClient(db, TrSelClient), db_(db), model_(&SQLSelClient)
{
    setObjectName(QStringLiteral("frmSelClient"));
    setWindowTitle(QStringLiteral("Выбор клиента"));
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    cmbTypeClient->setObjectName(QStringLiteral("cmbTypeClient"));
    cmbTypeClient->addItems({QStringLiteral("<Все клиенты>"), QStringLiteral("Сотрудники"), QStringLiteral("Частные лица"), QStringLiteral("Организации")});
    sBitBtn3->setObjectName(QStringLiteral("sBitBtn3"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each edit restarts the single-shot timer, so the list reopens 500 ms after the last key:
    // typing five letters quickly costs one query, not five.
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    // Enter chooses the client; "Добавить клиента" only by its own click or Space.
    btnOk->setDefault(true);
    sBitBtn3->setAutoDefault(false);

    const QString columns = QString::fromLatin1(kClientColumns);
    // @WHERE@ marks where the dataset places whichever of the named conditions are enabled.
    SQLSelClient.setSelectSql(QStringLiteral("select %1 from TBL_CLIENTS @WHERE@ order by NAME_CLIENT").arg(columns));
    // One parameter matches a name fragment in any case or a whole card number exactly: the filter
    // "ива" finds every name containing it, and "1234" also finds the card numbered 1234.
    SQLSelClient.select().addCondition(QStringLiteral("ByName"),
                                       QStringLiteral("lower(NAME_CLIENT) containing lower(:NAME_CLIENT) or NUM_CARD = :NAME_CLIENT"));
    SQLSelClient.select().addCondition(QStringLiteral("ByTypeClient"), QStringLiteral("TYPE_CLIENT = :TYPE_CLIENT"));
    SQLSelClient.setInsertSql(QStringLiteral("insert into TBL_CLIENTS (%1) values (:ID, :SERVER_ID, :NUM_CARD, "
                                             ":NAME_CLIENT, :PHONE_CLIENT, :SUM_CLIENT, :DISCOUNT_PROC, "
                                             ":FULL_NAME_CLIENT, :TYPE_CLIENT, :ADDRESS_CLIENT, :BANK_CLIENT, "
                                             ":BASE_ID, :CHANGED)")
                                  .arg(columns));
    // The refresh statement rereads a single row by its ID.
    SQLSelClient.setRefreshSql(QStringLiteral("select %1 from TBL_CLIENTS where ID = :ID").arg(columns));

    DBGridEh1->setModel(&model_);
    DBGridEh1->setColumns({grid::column("NAME_CLIENT", "Наименование клиента", 300)});

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Фильтр"), this));
    top->addWidget(edtFilter, 1);
    top->addWidget(new QLabel(QStringLiteral("Вид клиента"), this));
    top->addWidget(cmbTypeClient);
    top->addWidget(sBitBtn3);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);

    // The filter's key presses pass through eventFilter first, so Enter, Return and Escape are
    // handled before the line edit sees them.
    edtFilter->installEventFilter(this);
    connect(edtFilter, &QLineEdit::textEdited, this, ui::guard([this] { edtFilterChange(); }));
    connect(Timer1, &QTimer::timeout, this, ui::guard([this] { Timer1Timer(); }));
    connect(btnOk, &QPushButton::clicked, this, ui::guard([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, ui::guard([this] { reject(); }));
    connect(sBitBtn3, &QPushButton::clicked, this, ui::guard([this] { sBitBtn3Click(); }));
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, ui::guard([this] { DBGridEh1DblClick(); }));
}

TfrmSelClient::~TfrmSelClient() = default;

int TfrmSelClient::execute()
{
    FormShow();
    const int result = ui::runModal(*this);
    FormHide();
    return result;
}

void TfrmSelClient::FormShow()
{
    TrSelClient.ensureStarted();
    openList();
    edtFilter->setFocus();
}

void TfrmSelClient::FormHide()
{
    Timer1->stop();
    // The commit runs only on an active transaction; closing the dataset afterwards leaves nothing
    // open while the picker is hidden.
    if (TrSelClient.isActive())
        TrSelClient.commit();
    SQLSelClient.close();
}

void TfrmSelClient::edtFilterChange() { Timer1->start(); }

void TfrmSelClient::edtFilterKeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        DBGridEh1->view()->setFocus();
        event->accept();
    } else if (event->key() == Qt::Key_Escape) {
        edtFilter->clear();
        // Escape reopens the list at once instead of through the timer, because clear() is not a
        // user edit and emits no textEdited.
        Timer1Timer();
        event->accept();
    } else {
        // Other keys stay unaccepted, so eventFilter returns false and the line edit handles them
        // as usual.
        event->ignore();
    }
}

bool TfrmSelClient::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtFilter && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The event is marked unaccepted first, so its flag afterwards tells only whether
        // edtFilterKeyPress took the key; true stops it reaching the line edit.
        key->ignore();
        ui::guarded([&] { edtFilterKeyPress(key); });
        return key->isAccepted();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSelClient::Timer1Timer()
{
    Timer1->stop();
    // The current client's ID is kept across the reopen because rows move: if ID 42 sat at row 5
    // and the new filter leaves it at row 0, find puts the cursor on row 0; if it is filtered out,
    // the first row is chosen, or none on an empty list.
    const int row = currentRow();
    const QVariant id = row >= 0 ? SQLSelClient.value(row, QStringLiteral("ID")) : QVariant();
    openList();
    const int found = id.isValid() ? SQLSelClient.find(QStringLiteral("ID"), id) : -1;
    DBGridEh1->setCurrentRow(found >= 0 ? found : (SQLSelClient.rowCount() > 0 ? 0 : -1));
}

void TfrmSelClient::SQLSelClientBeforeOpen()
{
    const QString filter = edtFilter->text().trimmed();
    const int kind = cmbTypeClient->currentIndex();
    // Each condition is on only when it narrows something: an empty trimmed filter, or index 0
    // "<Все клиенты>", leaves it out of the select.
    SQLSelClient.select().setConditionEnabled(QStringLiteral("ByName"), !filter.isEmpty());
    SQLSelClient.select().setConditionEnabled(QStringLiteral("ByTypeClient"), kind > 0);
    SQLSelClient.setParam(QStringLiteral("NAME_CLIENT"), filter);
    SQLSelClient.setParam(QStringLiteral("TYPE_CLIENT"), kind);
}

void TfrmSelClient::openList()
{
    SQLSelClientBeforeOpen();
    SQLSelClient.open();
    // Only a grid without a current row is moved to the first row; one that already has a row
    // keeps it.
    if (SQLSelClient.rowCount() > 0 && DBGridEh1->currentRow() < 0)
        DBGridEh1->setCurrentRow(0);
}

int TfrmSelClient::currentRow() const
{
    // The grid's source row is checked against the dataset's count, so a stale index after a
    // reopen answers -1 instead of reading past the rows.
    const int row = DBGridEh1->currentSourceRow();
    return row >= 0 && row < SQLSelClient.rowCount() ? row : -1;
}

void TfrmSelClient::btnOkClick()
{
    const int row = currentRow();
    // With no current row the result becomes ID 0 and an empty name, and the dialog is still
    // accepted.
    SelectedClientId = row >= 0 ? SQLSelClient.value(row, QStringLiteral("ID")).toInt() : 0;
    SelectedClientName = row >= 0 ? SQLSelClient.value(row, QStringLiteral("NAME_CLIENT")).toString() : QString();
    accept();
}

void TfrmSelClient::DBGridEh1DblClick() { btnOkClick(); }

void TfrmSelClient::sBitBtn3Click()
{
    // The new ID comes from GEN_TBL_CLIENTS_ID, stepped by one on the picker's transaction, before
    // the card opens; a cancelled card appends nothing.
    fb::Statement nextId(db_, TrSelClient, QStringLiteral("select gen_id(GEN_TBL_CLIENTS_ID, 1) from RDB$DATABASE"));
    // The row starts with the ID and kind 0, so the card opens on the empty kind item; values()
    // later adds the five card fields and leaves the ID.
    QVariantMap row{{QStringLiteral("ID"), nextId.executeScalar()}, {QStringLiteral("TYPE_CLIENT"), 0}};
    frmClientCard->setValues(row);
    // The list has the focus again, so that Enter chooses a client and opens no card.
    DBGridEh1->view()->setFocus();
    if (ui::runModal(*frmClientCard) != QDialog::Accepted)
        return;
    row.insert(frmClientCard->values());
    // The name is checked again after the card, so a row with a refused name is not appended.
    if (!client::refusalOfName(row.value(QStringLiteral("NAME_CLIENT")).toString()).isEmpty())
        return;
    const int added = SQLSelClient.appendRow(row);
    // commitRetaining makes the insert permanent while the same transaction keeps serving the open
    // list.
    TrSelClient.commitRetaining();
    DBGridEh1->setCurrentRow(added);
}
