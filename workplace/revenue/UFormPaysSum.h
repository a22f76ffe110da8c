#pragma once
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Transaction.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QMenu;
class QToolButton;
namespace grid {
class DataGrid;
}
namespace report {
class Report;
}

// "Выручка": revenue through the register over a period by day, user, payment
// type and discount, with the running balance of goods value.
class TfrmPaysSum final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPaysSum(fb::Attachment &db, QWidget *parent = nullptr);
    ~TfrmPaysSum() override;

    // BuildPrintMenu for this window; nothing when unset.
    std::function<void(QMenu *, QWidget *)> buildPrintMenu;

    // Shows the window modally.
    void execute();
    void FormShow();
    void FormHide();
    void edtFromChange();

    QDateEdit *edtFrom;
    QDateEdit *edtTo;
    QComboBox *edtSelUser;
    QCheckBox *cbByDate;
    QCheckBox *cbByDiscounts;
    QCheckBox *cbByTypePay;
    QToolButton *btnPrint;
    QMenu *mnuPrint;
    QMenu *mnuConfig;
    grid::DataGrid *DBGridEh1;
    report::Report *frxReport1;

    fb::Transaction Tr;
    fb::Dataset SQLPays;
    fb::Dataset SQLUsers;

private:
    void SQLPaysBeforeOpen();
    void reread();
    int selectedUserId() const;

    fb::DatasetModel paysModel_;
    bool preparing_ = true; // the flag kept in SQLPays' Tag
};
