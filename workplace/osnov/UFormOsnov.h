#pragma once
#include "platform/db/Statement.h"

#include <QDialog>

class QPushButton;
class QStandardItem;
class QStandardItemModel;
namespace fb {
class Attachment;
class Transaction;
}
namespace grid {
class DataGrid;
}

// "Основания расходов": edits TBL_TYPES_PAY, the payment types and the bases of
// outgoing documents. Every change is committed at once.
class TfrmOsnov final : public QDialog
{
    Q_OBJECT
public:
    TfrmOsnov(fb::Attachment &db, fb::Transaction &tr, QWidget *parent = nullptr);

    // Without the right to change settings the list is only shown.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // Opens the query (done when the dialog is shown).
    void openList();
    // A new row with the next id of the sequence; it is stored once it has a name.
    void addRow();
    void deleteCurrentRow();

    int exec() override;

    grid::DataGrid *DBGridEh1;
    QPushButton *btnAdd;
    QPushButton *btnDelete;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    void postName(QStandardItem *item);
    bool run(fb::Statement &statement);
    void closeList();

    fb::Transaction &tr_;
    QStandardItemModel *model_;
    fb::Statement SQLListOsnov;
    fb::Statement SQLInsertOsnov;
    fb::Statement SQLUpdateOsnov;
    fb::Statement SQLDeleteOsnov;
    fb::Statement SQLNextId;
    bool readOnly_ = false;
    bool loading_ = false;
};

extern TfrmOsnov *frmOsnov;
