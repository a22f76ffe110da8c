/*
 * Dialog that lists the TBL_TYPES_PAY rows in a two-column in-memory model and writes each edit
 * straight to the database. exec reloads the model from the list query before showing, and the
 * finished signal empties it again. Adding a row draws an id from the generator and marks the row
 * new: its first name edit inserts it, later edits update it, and a delete touches the table only
 * when the row was already inserted. Every write runs in the shared transaction and is committed
 * retaining; the loading_ flag keeps the code's own model changes from being posted.
 */
#include "workplace/osnov/UFormOsnov.h"

#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

TfrmOsnov *frmOsnov = nullptr;

namespace {

constexpr int kIdColumn = 0;
constexpr int kNameColumn = 1;
// Marks a row whose insert is still to come.
constexpr int kNewRowRole = Qt::UserRole + 1;

}

// All statements share the caller's transaction tr, so the commitRetaining in run commits whatever
// else that transaction holds too.
TfrmOsnov::TfrmOsnov(fb::Attachment &db, fb::Transaction &tr, QWidget *parent)
    : QDialog(parent), tr_(tr), model_(new QStandardItemModel(0, 2, this)),
      SQLListOsnov(db, tr, QStringLiteral("select ID, NAME_PAY from TBL_TYPES_PAY order by ID")),
      SQLInsertOsnov(db, tr, QStringLiteral("insert into TBL_TYPES_PAY (ID, NAME_PAY) values (:ID, :NAME_PAY)")),
      SQLUpdateOsnov(db, tr, QStringLiteral("update TBL_TYPES_PAY set NAME_PAY = :NAME_PAY where ID = :ID")),
      SQLDeleteOsnov(db, tr, QStringLiteral("delete from TBL_TYPES_PAY where ID = :ID")),
      SQLNextId(db, tr, QStringLiteral("select gen_id(GEN_TBL_TYPES_PAY_ID, 1) from RDB$DATABASE"))
{
    setObjectName(QStringLiteral("frmOsnov"));
    setWindowTitle(QStringLiteral("Основания расходов"));
    resize(420, 360);
    model_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("NAME_PAY")});

    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    DBGridEh1->setColumns({grid::column("ID", "Код", 60), grid::column("NAME_PAY", "Наименование основания", 300).editable()});

    btnAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("Удалить"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, ui::guard([this] { addRow(); }));
    connect(btnDelete, &QPushButton::clicked, this, ui::guard([this] { deleteCurrentRow(); }));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every itemChanged reaches postName, including those raised by this class's own setData
    // calls, and postName sorts them by loading_, read-only state and column.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) { ui::guarded([&] { postName(item); }); });
    // finished fires on OK, Cancel and Esc alike, so the rows are dropped however the dialog
    // closes, and the next exec reads them afresh.
    connect(this, &QDialog::finished, this, ui::guard([this] { closeList(); }));
}

int TfrmOsnov::exec()
{
    // Reloading first makes each showing match the table as stored, including rows added in
    // earlier runs.
    openList();
    return QDialog::exec();
}

void TfrmOsnov::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    btnAdd->setEnabled(!readOnly);
    btnDelete->setEnabled(!readOnly);
    DBGridEh1->view()->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
}

bool TfrmOsnov::run(fb::Statement &statement)
{
    try {
        statement.execute();
        // commitRetaining keeps the transaction going, so the same transaction serves the dialog's
        // next statements.
        tr_.commitRetaining();
        return true;
    } catch (const std::exception &error) {
        // On failure nothing is committed, and each caller then leaves its model row as it was.
        ui::showUnderTitle(QString::fromUtf8(error.what()), ui::Icon::Error);
        return false;
    }
}

void TfrmOsnov::openList()
{
    // loading_ stays set while the rows are cleared and refilled, so postName posts none of it.
    loading_ = true;
    model_->removeRows(0, model_->rowCount());
    try {
        SQLListOsnov.execute();
        while (SQLListOsnov.next()) {
            auto *id = new QStandardItem(QString::number(SQLListOsnov.value(0).toInt()));
            // The id is stored as an int in the edit role, which postName and deleteCurrentRow
            // read back as the key.
            id->setData(SQLListOsnov.value(0).toInt(), Qt::EditRole);
            id->setEditable(false);
            model_->appendRow({id, new QStandardItem(SQLListOsnov.value(1).toString())});
        }
        SQLListOsnov.close();
    } catch (const std::exception &error) {
        ui::showUnderTitle(QString::fromUtf8(error.what()), ui::Icon::Error);
    }
    loading_ = false;
}

void TfrmOsnov::closeList()
{
    loading_ = true;
    model_->removeRows(0, model_->rowCount());
    loading_ = false;
}

void TfrmOsnov::addRow()
{
    if (readOnly_)
        return;
    int id = 0;
    try {
        // The generator advances on the server at once, so a row dropped before it gets a name
        // still uses up its id.
        id = SQLNextId.executeScalar().toInt();
        SQLNextId.close();
    } catch (const std::exception &error) {
        ui::showUnderTitle(QString::fromUtf8(error.what()), ui::Icon::Error);
        return;
    }
    loading_ = true;
    auto *idItem = new QStandardItem;
    idItem->setData(id, Qt::EditRole);
    // kNewRowRole records that no insert has been made yet; postName picks insert or update by it.
    idItem->setData(true, kNewRowRole);
    idItem->setEditable(false);
    model_->appendRow({idItem, new QStandardItem});
    loading_ = false;
    // Puts the cursor on the new row so its name can be typed next.
    DBGridEh1->setCurrentRow(model_->rowCount() - 1);
}

void TfrmOsnov::postName(QStandardItem *item)
{
    // Only name edits are posted. Changes to the id column, such as clearing kNewRowRole below,
    // come back here and stop at this test.
    if (loading_ || readOnly_ || item->column() != kNameColumn)
        return;
    QStandardItem *idItem = model_->item(item->row(), kIdColumn);
    const bool isNew = idItem->data(kNewRowRole).toBool();
    fb::Statement &statement = isNew ? SQLInsertOsnov : SQLUpdateOsnov;
    statement.setParam(QStringLiteral("ID"), idItem->data(Qt::EditRole).toInt());
    statement.setParam(QStringLiteral("NAME_PAY"), item->text());
    // The flag is cleared only after a committed insert, so a failed insert is tried again as an
    // insert on the next edit; e.g. new id 12 is inserted on its first name, and a later rename
    // updates row 12.
    if (run(statement) && isNew)
        idItem->setData(QVariant(), kNewRowRole);
}

void TfrmOsnov::deleteCurrentRow()
{
    // currentSourceRow gives the model row, and a negative or out-of-range value ends the call.
    const int row = DBGridEh1->currentSourceRow();
    if (readOnly_ || row < 0 || row >= model_->rowCount())
        return;
    QStandardItem *idItem = model_->item(row, kIdColumn);
    // A row that was never inserted has nothing in the table, so it only leaves the model. A
    // stored row leaves the model only after its delete commits.
    if (!idItem->data(kNewRowRole).toBool()) {
        SQLDeleteOsnov.setParam(QStringLiteral("ID"), idItem->data(Qt::EditRole).toInt());
        if (!run(SQLDeleteOsnov))
            return;
    }
    loading_ = true;
    model_->removeRow(row);
    loading_ = false;
}
