#pragma once
#include "tests/data/stock/fixture/StockFixture.h"
#include "platform/db/Transaction.h"

#include <QList>
#include <QVariantList>

namespace countingtest {

// The stock-count sheet as the screen lists it (sheet alias I, trade name alias T), with
// the filter's markers.
QString sheetSelect();

// A program database with stock lines, a running count's working sheet and the
// screen's transaction.
class CountingDatabase : public stocktest::StockDatabase
{
public:
    CountingDatabase();
    fb::Transaction &tr() { return tr_; }

    // A sheet row of a stock line as the start from stock makes it; answers its ID.
    qint64 addSheetRow(int stockLineId);
    void addEtalon(const QString &ean13, const QString &tradeName, int tradeNameId, const QString &fabrName, int fabrNameId);
    // ID, PRIHOD_DOC_TOVAR, REAL_BALANCE, TRADE_NAME_ID, FABR_NAME_ID, EAN13 of the working sheet by ID.
    QList<QVariantList> sheet();
    QVariant scalar(const QString &sql) { return database().scalar(sql); }

private:
    fb::Transaction tr_;
};

}
