/*
 * A test base with a private copy of the template database for each test. Its helpers insert stock
 * lines, receipts and settings. Every helper pastes its arguments into SQL text, so string
 * arguments are SQL literals such as "NULL" or numbers; strings must carry their own quotes.
 */
#pragma once
#include "platform/db/Statement.h"
#include "tests/common/QStringPrinter.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <gtest/gtest.h>

#include <ostream>


// A database of the current schema with helpers to make stock lines and receipts.
class RulesFixture : public ::testing::Test
{
protected:
    // Each test gets a fresh copy, so rows and sequence moves never leak into the next test.
    dbtest::TestDatabase db = schematest::templateCopy();

    void exec(const QString &sql) { db.execute(sql); }
    QString text(const QString &sql) { return db.scalar(sql).toString(); }
    int integer(const QString &sql) { return db.scalar(sql).toInt(); }

    // A stock line of `qnt` packs in incoming document 1.
    void addStock(int id, const QString &qnt, const QString &priceDistr = QStringLiteral("10"), const QString &priceRozn = QStringLiteral("12"), int gnvls = 0,
                  const QString &fasovka = QStringLiteral("NULL"))
    {
        // "Update or insert" keeps exactly one document 1, however many stock lines are added.
        exec(QStringLiteral("update or insert into TBL_PRIHOD_DOC (ID, NUM_DOC) values (1, '1') matching (ID)"));
        // `id` serves as both the line ID and its TRADE_NAME_ID, and the maker is always 1.
        exec(QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT,"
                            " PRICE_DISTR, PRICE_ROZN, GNVLS, FASOVKA) values (%1, 1, %1, 1, %2, %3, %4, %5, %6)")
                 .arg(id)
                 .arg(qnt, priceDistr, priceRozn)
                 .arg(gnvls)
                 .arg(fasovka));
    }
    // A new receipt in `state`; answers its id.
    int newReceipt(int state = 1, const QString &dtCheck = QStringLiteral("NULL"))
    {
        // The receipt always gets client 7. `dtCheck` is raw SQL, so the default leaves the date
        // null.
        return integer(QStringLiteral("insert into TBL_CHECK (STATE_CHECK, DT_CHECK, CLIENT_ID) values (%1, %2, 7) returning ID").arg(state).arg(dtCheck));
    }
    // A line of `qnt` packs of stock line `stock` at the stock line's retail price.
    int addLine(int receipt, int stock, const QString &qnt, const QString &discount = QStringLiteral("0"))
    {
        // The insert-select copies the stock line's PRICE_ROZN as the sale price.
        return integer(QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC)"
                                      " select %1, ID, PRICE_ROZN, %2, %3 from TBL_PRIHOD_DOC_LINES where ID = %4 returning ID")
                           .arg(receipt)
                           .arg(qnt, discount)
                           .arg(stock));
    }
    void setState(int receipt, int state)
    {
        // coalesce keeps an existing check date and stamps the current time only when the date is
        // unset.
        exec(QStringLiteral("update TBL_CHECK set STATE_CHECK = %1, DT_CHECK = coalesce(DT_CHECK, current_timestamp)"
                            " where ID = %2")
                 .arg(state)
                 .arg(receipt));
    }
    // "free/reserved" of a stock line, e.g. "8.0000/2.0000".
    QString balances(int stock) { return text(QStringLiteral("select QNT_BALANCE || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = %1").arg(stock)); }
    void setParam(const QString &key, const QString &value)
    {
        // The item is always 'Discounts'. `value` is raw SQL, so text values need quotes from the
        // caller.
        exec(QStringLiteral("update or insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM)"
                            " values ('Discounts', '%1', %2) matching (ITEM_NAME, PARAM_NAME)")
                 .arg(key, value));
    }
    qlonglong sequence(const QString &name) { return db.scalar(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(name)).toLongLong(); }
    void setSequence(const QString &name, qlonglong value)
    {
        // The same gen_id shift as in the data-module fixture, done on this test's database.
        db.scalar(QStringLiteral("select gen_id(%1, %2 - gen_id(%1, 0)) from RDB$DATABASE").arg(name).arg(value));
    }
};
