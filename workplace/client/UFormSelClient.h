#pragma once
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Transaction.h"

#include <QDialog>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTimer;
class TfrmClientCard;
namespace grid {
class DataGrid;
}

// The client picker "Выбор клиента": find a client by name, card or kind, add one,
// and hand the chosen client's TBL_CLIENTS.ID and name back to the caller.
class TfrmSelClient final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelClient(fb::Attachment &db, QWidget *parent = nullptr);
    ~TfrmSelClient() override;

    // The result; callers preset it and read it after OK.
    int SelectedClientId = 0;
    QString SelectedClientName;

    // Shows the picker modally (FormShow, run, FormHide); answers the dialog result.
    int execute();

    void FormShow();
    void FormHide();
    void edtFilterChange();
    void edtFilterKeyPress(QKeyEvent *event);
    void Timer1Timer();
    void SQLSelClientBeforeOpen();
    void btnOkClick();
    void DBGridEh1DblClick();
    void sBitBtn3Click();

    QLineEdit *edtFilter;
    QComboBox *cmbTypeClient;
    QPushButton *sBitBtn3;
    grid::DataGrid *DBGridEh1;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QTimer *Timer1;
    TfrmClientCard *frmClientCard;

    fb::Transaction TrSelClient;
    fb::Dataset SQLSelClient;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openList();
    int currentRow() const;

    fb::Attachment &db_;
    fb::DatasetModel model_;
};
