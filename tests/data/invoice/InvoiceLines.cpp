/*
 * Builds invoice files for the import tests and states what the database must hold afterwards.
 * NumberedLines makes one document of count lines. Line i names trade id 9100 + i % 7, maker 9200
 * + i % 3, line ID 810000 + i and quantity qnt(i), and some lines leave out a trade or maker name.
 * seedNames gives 9100, 9101 and 9200 their earlier names before the import. expectStored or
 * expectNothingStored then compare the tables with what the file implies. documentFile,
 * storedDocument and wholeDocument do the same for numbered documents, reduced to one summary row.
 */
#include "tests/data/invoice/InvoiceLines.h"
#include "tests/data/invoice/ImportFixture.h"

#include <QDate>
#include <gtest/gtest.h>

namespace invoicetest {
namespace {

constexpr int kTradeBase = 9100; // 7 trade names, 9100 and 9101 known before
constexpr int kFabrBase = 9200;  // 3 makers, 9200 known before
constexpr int kLineBase = 810000;

// Lines with line % 3 == 2 (2, 5, 8, ...) carry no trade name, and lines with line % 5 == 4 (4, 9,
// ...) carry no maker name.
bool hasTradeName(int line) { return line % 3 != 2; }
bool hasFabrName(int line) { return line % 5 != 4; }
QString tradeName(int line) { return QStringLiteral("Товар %1-%2").arg(line % 7).arg(line / 7); }
QString fabrName(int line) { return QStringLiteral("Завод %1-%2").arg(line % 3).arg(line / 3); }

// The catalogue rows of `ids` after the file: the last name a line gave, else the name
// known before, else a row with the id alone for an id the file names.
QList<QVariantList> expectedNames(int count, int base, int ids, const QHash<int, QString> &before, bool (*named)(int), QString (*name)(int))
{
    QList<QVariantList> rows;
    for (int id = 0; id < ids; ++id) {
        QVariant value;
        bool present = before.contains(base + id);
        if (present)
            value = before[base + id];
        for (int line = id; line < count; line += ids) {
            present = true;
            if (named(line))
                value = name(line);
        }
        if (present)
            rows.append({base + id, value});
    }
    return rows;
}

// These mirror the rows seedNames inserts.
const QHash<int, QString> kTradeBefore = {{kTradeBase, QStringLiteral("Старое 0")}, {kTradeBase + 1, QStringLiteral("Старое 1")}};
const QHash<int, QString> kFabrBefore = {{kFabrBase, QStringLiteral("Старый завод")}};

const char *const kTradeRows = "select SERVER_ID, TRADE_NAME from TBL_TRADE_NAME where SERVER_ID between 9100 and 9106 order by 1";
const char *const kFabrRows = "select SERVER_ID, FABR_NAME from TBL_FABR_NAME where SERVER_ID between 9200 and 9202 order by 1";

}

NumberedLines::NumberedLines(int count, std::function<int(int line)> qnt) : count_(count), qnt_(std::move(qnt))
{
    if (!qnt_)
        qnt_ = [](int line) { return line + 1; };
}

// Swaps one line's XML for the given text and returns the object so calls can chain.
NumberedLines &NumberedLines::replaced(int line, QString xml)
{
    replacedLine_ = line;
    replacedXml_ = std::move(xml);
    return *this;
}

void NumberedLines::seedNames(dbtest::TestDatabase &db)
{
    // Only 9100 gets MNN_NAME; expectStored checks it survives the import giving 9100 a new trade
    // name.
    db.execute({"insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME, MNN_NAME) values (9100, 'Старое 0', 'Метамизол')",
                "insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (9101, 'Старое 1')",
                "insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME) values (9200, 'Старый завод')"});
}

QByteArray NumberedLines::file() const
{
    QStringList lines;
    for (int line = 0; line < count_; ++line) {
        if (line == replacedLine_) {
            lines << replacedXml_;
            continue;
        }
        QString xml = QStringLiteral("<TRADE_NAME_ID>%1</TRADE_NAME_ID>").arg(kTradeBase + line % 7);
        if (hasTradeName(line))
            xml += QStringLiteral("<TRADE_NAME>%1</TRADE_NAME>").arg(tradeName(line));
        xml += QStringLiteral("<FABR_NAME_ID>%1</FABR_NAME_ID>").arg(kFabrBase + line % 3);
        if (hasFabrName(line))
            xml += QStringLiteral("<FABR_NAME>%1</FABR_NAME>").arg(fabrName(line));
        xml += QStringLiteral("<ID>%1</ID><QNT>%2</QNT><SERIES>S%3</SERIES><GDATE>01.12.2028</GDATE>"
                              "<PRICE_ROZN>%3,50</PRICE_ROZN><NDS>10</NDS>")
                   .arg(kLineBase + line)
                   .arg(qnt_(line))
                   .arg(line);
        lines << xml;
    }
    return invoiceFile(QStringLiteral("101"), QStringLiteral("<ID>%1</ID><DATA_DOC>01.02.2026</DATA_DOC><DISTRIB_NUM>Л-1</DISTRIB_NUM>").arg(kDocument), lines);
}

void NumberedLines::expectStored(dbtest::TestDatabase &db) const
{
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC where ID = %1").arg(kDocument)).toInt(), 1);
    QList<QVariantList> lines;
    // Each stored line must have QNT_BALANCE equal to QNT, and its price is compared as line +
    // 0.5.
    for (int line = 0; line < count_; ++line)
        lines.append({kLineBase + line, kDocument, kTradeBase + line % 7, kFabrBase + line % 3, qnt_(line), qnt_(line), QStringLiteral("S%1").arg(line),
                      QDate(2028, 12, 1), line + 0.5, 10});
    EXPECT_EQ(db.rows(QStringLiteral("select ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, cast(QNT as integer),"
                                     " cast(QNT_BALANCE as integer), SERIES_TOVAR, GDATE, cast(PRICE_ROZN as double precision),"
                                     " NDS from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = %1 order by ID")
                          .arg(kDocument)),
              lines);
    EXPECT_EQ(db.rows(kTradeRows), expectedNames(count_, kTradeBase, 7, kTradeBefore, hasTradeName, tradeName));
    EXPECT_EQ(db.rows(kFabrRows), expectedNames(count_, kFabrBase, 3, kFabrBefore, hasFabrName, fabrName));
    EXPECT_EQ(db.scalar("select MNN_NAME from TBL_TRADE_NAME where SERVER_ID = 9100").toString(), "Метамизол");
}

void NumberedLines::expectNothingStored(dbtest::TestDatabase &db)
{
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC where ID = %1").arg(kDocument)).toInt(), 0);
    // No line may sit in the 810000 to 819999 range. Only the seeded names may remain, which is
    // what expectedNames gives for zero lines.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC_LINES where ID between %1 and %2").arg(kLineBase).arg(kLineBase + 9999)).toInt(),
              0);
    EXPECT_EQ(db.rows(kTradeRows), expectedNames(0, kTradeBase, 7, kTradeBefore, hasTradeName, tradeName));
    EXPECT_EQ(db.rows(kFabrRows), expectedNames(0, kFabrBase, 3, kFabrBefore, hasFabrName, fabrName));
}

QByteArray documentFile(int doc, int count, int badAt, const QString &bad)
{
    QStringList lines;
    for (int line = 0; line < count; ++line) {
        // Line IDs are doc * 1000 + line, and %1 appears twice so trade id and trade name share
        // the number 9500 + line % 11.
        lines << (line == badAt ? bad
                                : QStringLiteral("<TRADE_NAME_ID>%1</TRADE_NAME_ID><TRADE_NAME>Товар %1</TRADE_NAME>"
                                                 "<ID>%2</ID><QNT>%3</QNT><PRICE_ROZN>%3,50</PRICE_ROZN>")
                                      .arg(9500 + line % 11)
                                      .arg(doc * 1000 + line)
                                      .arg(line + 1));
    }
    return invoiceFile(QStringLiteral("101"), QStringLiteral("<ID>%1</ID><DATA_DOC>01.02.2026</DATA_DOC><DISTRIB_NUM>Р-%1</DISTRIB_NUM>").arg(doc), lines);
}

QVariantList storedDocument(dbtest::TestDatabase &db, int doc)
{
    // The aggregate always gives one row: header count, line count, QNT and QNT_BALANCE sums, and
    // the lowest and highest line ID. coalesce turns a document with no lines into zeros.
    return db
        .rows(QStringLiteral("select (select count(*) from TBL_PRIHOD_DOC where ID = %1), count(*),"
                             " cast(coalesce(sum(QNT), 0) as integer), cast(coalesce(sum(QNT_BALANCE), 0) as integer),"
                             " coalesce(min(ID), 0), coalesce(max(ID), 0)"
                             " from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = %1")
                  .arg(doc))
        .value(0);
}

QVariantList wholeDocument(int doc, int count)
{
    // Quantities 1 to count sum to count(count+1)/2. For count 4 that is 10, with line IDs
    // doc*1000 to doc*1000 + 3.
    const int quantities = count * (count + 1) / 2;
    return {1, count, quantities, quantities, doc * 1000, doc * 1000 + count - 1};
}

}
