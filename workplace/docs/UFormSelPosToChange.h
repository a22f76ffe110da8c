#pragma once
#include "data/docs/PositionsToChange.h"
#include "platform/db/Transaction.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;
class QTableWidget;

// "Позиции для замены": the sold lines of an incoming document, each pointed to
// another stock line before the document is deleted.
class TfrmPosToChangeToDelete final : public QDialog
{
    Q_OBJECT
public:
    TfrmPosToChangeToDelete(fb::Attachment &db, QWidget *parent = nullptr);

    int Tag = 0;                           // the document to delete
    std::function<void()> recount;         // run after the deletion

    void FormShow();
    void btnUpdateClick();
    void sBitBtn1Click();

    QComboBox *cbSelDoc;
    QPushButton *btnUpdate, *sBitBtn1;
    QTableWidget *DBGridEh1;
    fb::Transaction TrToDelete;

private:
    void showRows();
    void newPrihodIdChanged(int row, int column);

    PositionsToChange positions_;
    bool filling_ = false;
};
