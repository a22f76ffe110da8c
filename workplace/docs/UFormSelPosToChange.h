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

    int Tag = 0;                   // the document to delete
    std::function<void()> recount; // run after the deletion
    // The goods picker for a search text: the chosen stock line, 0 for none.
    std::function<int(const QString &text)> pickStockLine;

    void FormShow();
    QSize sizeHint() const override;
    void btnUpdateClick();
    void sBitBtn1Click();
    // The button of the replacement-name column: a replacement picked for the row.
    void DBGridEh1Columns6EditButtons0Click(int row);

    QComboBox *cbSelDoc;
    QPushButton *btnUpdate, *sBitBtn1;
    QTableWidget *DBGridEh1;
    fb::Transaction TrToDelete;

private:
    void showRows();
    QWidget *pickCell(int row, const QString &name);
    void newPrihodIdChanged(int row, int column);

    PositionsToChange positions_;
    bool filling_ = false;
};
