#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
}

// Writes to the working sheet of the running stock count (rows with INV_ID 0), each
// committed retaining in the given transaction.
namespace counting {

// A row added to the sheet; the insert rules fill what a stock line gives.
struct NewSheetRow
{
    int prihodDocTovar = 0; // 0: goods without a stock line
    double realBalance = 0;
    double priceDistrib = 0;
    double priceRozn = 0;
    int tradeNameId = 0;
    int fabrNameId = 0;
    QString series; // empty: NULL
    QDate gdate;    // invalid: NULL
    QString ean13;  // empty: NULL
    int fasovka = 1;
};

class SheetRows
{
public:
    SheetRows(fb::Attachment &db, fb::Transaction &tr) : db_(db), tr_(tr) {}

    // The first working-sheet row of a stock line / with a barcode, by ID.
    std::optional<qint64> findByPrihod(int prihodDocTovar);
    std::optional<qint64> findByEan13(const QString &ean13);

    void addToRealBalance(qint64 id, double delta);
    void setRealBalance(qint64 id, double value);
    void setEan13(qint64 id, const QString &ean13);
    qint64 insert(const NewSheetRow &row);
    // Every row of the working sheet, whatever a filter shows: counted := 0 or the book.
    void setAllRealBalance(bool toBook);

    static QString updateRealBalanceSql();

private:
    void commit();
    fb::Attachment &db_;
    fb::Transaction &tr_;
};

}
