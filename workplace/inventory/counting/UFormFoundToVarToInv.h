#pragma once
#include "data/inventory/counting/FoundGoods.h"
#include "data/inventory/counting/NumberEntry.h"
#include "data/webservice/BarcodeVariants.h"

#include <QDialog>
#include <functional>
#include <utility>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace fb {
class Attachment;
class Transaction;
}

// "Поиск товара": the goods a scan or a typed name stands for, the sheet row or batch
// they belong to, and the quantity counted.
class TfrmFoundTovarToInv : public QDialog
{
    Q_OBJECT
public:
    // Runs the name picker for trade names (true) or makers; answers the picked name.
    using PickName = std::function<std::optional<webservice::ServerName>(bool tradeNames, const QString &text)>;
    // A row of the sheet-row list TblInv.
    struct SheetRow
    {
        qint64 id = 0;
        int prihodDocTovar = 0;
        QString ean13, tradeName, fabrName, series;
        double curBalance = 0, realBalance = 0;
    };

    TfrmFoundTovarToInv(fb::Attachment &db, fb::Transaction &tr, PickName pickName, QWidget *parent = nullptr);

    void prepareForBarcode(const QString &ean13, const counting::FoundName &name);
    void prepareForText(const QString &text);
    // FIND_PRIHOD: the batch group is shown.
    void setFindPrihod(bool on) { findPrihod_ = on; }
    void setPickName(PickName pickName) { pickName_ = std::move(pickName); }
    // Loads the lists and the fields (FormShow's work); call before showing.
    void load(const QList<SheetRow> &sheetRows);

    double CountedQuantity = 0;
    // The confirmed dialog as an entry for the sheet.
    counting::FoundEntry entry() const;
    int batchTag() const { return batchTag_; }

    QLineEdit *edtEAN13, *edtTradeName, *edtFabrName, *edtQnt, *edtParts, *edtPriceDistrib, *edtPriceRozn, *edtSeries, *edtGDate, *edtFasovka;
    QPushButton *btnOk, *btnFindTradeName, *btnFindFabrName;
    QTableWidget *TblInv, *TblPrihodSelect;
    QGroupBox *gbPrihod;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CheckData();
    void applyBatch(int row);
    void selectBatchOfLine(int prihodLineId);
    void findName(bool tradeNames);
    void confirm();
    counting::NumberEntry *numberEntryOf(QObject *watched);
    // The number entered into `edit` is checked: a scan or a value above the limit is
    // refused with a beep and the edit gets back what it held. False when refused.
    bool takeNumber(QLineEdit *edit, counting::NumberEntry &entry);

    fb::Attachment &db_;
    fb::Transaction &tr_;
    PickName pickName_;
    bool findPrihod_ = true;
    int tradeNameTag_ = 0;
    int fabrNameTag_ = 0;
    int batchTag_ = 0;
    QList<SheetRow> sheetRows_;
    QList<counting::Batch> batches_;
    // Packs, parts and the two prices.
    std::vector<std::pair<QLineEdit *, counting::NumberEntry>> numbers_;
};
