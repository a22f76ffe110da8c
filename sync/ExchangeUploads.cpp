/*
 * Builds and posts the stock and sales uploads. Each upload reads rows through one of three
 * statements sharing the caller's transaction and turns them into upload::UploadText. The bytes
 * are then zipped as one named entry and posted through the web service. posted logs a success,
 * hands a refused upload to the refused callback, or throws UploadFailed.
 */
#include "sync/ExchangeUploads.h"
#include "sync/UploadFormat.h"
#include "data/webservice/WebServiceRequests.h"
#include "platform/db/Transaction.h"

namespace syncsql {

// Lines with balance plus reservation above zero, with nulls read as 0. The left join keeps a line
// whose document row is missing, with DATA_DOC null. The column order must match the fields array
// in stockText.
const char *const kGetOstatki = "select L.TRADE_NAME_ID, L.FABR_NAME_ID, L.PRICE_DISTR, L.PRICE_ROZN, L.QNT_BALANCE, L.SERIES_TOVAR,"
                                " L.ID, L.EAN13, L.GDATE, D.DATA_DOC"
                                " from TBL_PRIHOD_DOC_LINES L left join TBL_PRIHOD_DOC D on D.ID = L.PRIHOD_DOC_ID"
                                " where coalesce(L.QNT_BALANCE, 0) + coalesce(L.QNT_RESERVED, 0) > 0"
                                " order by L.ID";

// Every check of day :ds with its lines, with no state filter. The left joins keep rows even where
// a line, goods or document is missing. The column order must match the fields array in salesText.
const char *const kGetSales = "select P.TRADE_NAME_ID, P.FABR_NAME_ID, P.PRICE_DISTR, CL.PRICE_WITH_DISCOUNT, CL.QNT_SALE,"
                              " C.ID as NUM_CHECK, D.DISTRIB_NAME, D.DATA_DOC"
                              " from TBL_CHECK C"
                              " left join TBL_CHECK_LINES CL on CL.CHECK_ID = C.ID"
                              " left join TBL_PRIHOD_DOC_LINES P on P.ID = CL.PRIHOD_DOC_TOVAR"
                              " left join TBL_PRIHOD_DOC D on D.ID = P.PRIHOD_DOC_ID"
                              " where cast(C.DT_CHECK as date) = :ds"
                              " order by C.ID, CL.ID";

// Inner joins and the STATE_CHECK = 3 and TRADE_NAME_ID > 0 filters mean this count can differ
// from the number of rows salesText writes.
const char *const kCountSales = "select count(*) from TBL_CHECK C"
                                " join TBL_CHECK_LINES CL on CL.CHECK_ID = C.ID"
                                " join TBL_PRIHOD_DOC_LINES P on P.ID = CL.PRIHOD_DOC_TOVAR"
                                " where cast(C.DT_CHECK as date) = :ds and C.STATE_CHECK = 3 and P.TRADE_NAME_ID > 0";

}

namespace {

// A fixed format, so log texts do not depend on the locale.
QString dayText(const QDate &day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

}

ExchangeUploads::ExchangeUploads(fb::Attachment &db, fb::Transaction &tr, Log log, Log refused)
    : SQLGetOstatki(db, tr, QString::fromUtf8(syncsql::kGetOstatki), fb::Statement::Parameters::None),
      SQLGetSales(db, tr, QString::fromUtf8(syncsql::kGetSales)), SQLCountSales(db, tr, QString::fromUtf8(syncsql::kCountSales)), tr_(tr), log_(std::move(log)),
      refused_(std::move(refused))
{}

QByteArray ExchangeUploads::stockText(const QString &pointCode)
{
    // Called before each query, so it works whether or not the shared transaction is already
    // running.
    tr_.ensureStarted();
    upload::UploadText text;
    SQLGetOstatki.execute();
    while (SQLGetOstatki.next()) {
        upload::StockRow row;
        // Index i is column i of kGetOstatki, all 10 columns; reordering the query means
        // reordering this array.
        QVariant *fields[] = {&row.tradeNameId, &row.fabrNameId, &row.priceDistr, &row.priceRozn, &row.qntBalance,
                              &row.seriesTovar, &row.id,         &row.ean13,      &row.gdate,     &row.dataDoc};
        for (int i = 0; i < 10; ++i)
            *fields[i] = SQLGetOstatki.value(i);
        text.addStock(row, pointCode);
    }
    // Closing the statement lets the next upload execute it again.
    SQLGetOstatki.close();
    return text.bytes();
}

int ExchangeUploads::countSales(const QDate &day)
{
    tr_.ensureStarted();
    SQLCountSales.setParam(QStringLiteral("ds"), day);
    // The count is read from the single scalar of kCountSales.
    const int count = SQLCountSales.executeScalar().toInt();
    SQLCountSales.close();
    return count;
}

QByteArray ExchangeUploads::salesText(const QDate &day)
{
    tr_.ensureStarted();
    upload::UploadText text;
    SQLGetSales.setParam(QStringLiteral("ds"), day);
    SQLGetSales.execute();
    while (SQLGetSales.next()) {
        upload::SalesRow row;
        // Index i is column i of kGetSales, all 8 columns.
        QVariant *fields[] = {&row.tradeNameId, &row.fabrNameId, &row.priceDistr,  &row.priceWithDiscount,
                              &row.qntSale,     &row.numCheck,   &row.distribName, &row.dataDoc};
        for (int i = 0; i < 8; ++i)
            *fields[i] = SQLGetSales.value(i);
        text.addSales(row);
    }
    SQLGetSales.close();
    return text.bytes();
}

// Ends a post in one of three ways. A completed post is logged. A Refused post with a callback
// goes to that callback and the cycle continues. Anything else throws, including a Refused post
// with no callback.
void ExchangeUploads::posted(bool done, net::ExchangeFailure failure, const QString &doneText, const QString &failedText)
{
    if (done)
        log_(doneText);
    else if (failure == net::ExchangeFailure::Refused && refused_)
        refused_(failedText);
    else
        throw UploadFailed(failedText.toStdString());
}

void ExchangeUploads::UploadStock(const QString &computerId, const QString &pointCode)
{
    log_(QStringLiteral("Выгрузка остатков на сервер"));
    // The stock text goes into the archive under the entry name OstatokData.txt.
    const QByteArray zipped = upload::ZipStream(stockText(pointCode), QStringLiteral("OstatokData.txt"));
    net::ExchangeFailure failure = net::ExchangeFailure::None;
    const bool done = webservice::SaveStockList(computerId, pointCode, zipped, &failure);
    posted(done, failure, QStringLiteral("Выгружены остатки"), QStringLiteral("не удалось выгрузить остатки на сервер"));
}

void ExchangeUploads::UploadSales(const QDate &day, const QString &computerId, const QString &pointCode)
{
    log_(QStringLiteral("Выгрузка продаж от ") + dayText(day) + QStringLiteral(" на сервер"));
    // The count is read before the text, in the same transaction, and posted alongside the
    // archive.
    const int count = countSales(day);
    const QByteArray zipped = upload::ZipStream(salesText(day), QStringLiteral("SalesData.txt"));
    net::ExchangeFailure failure = net::ExchangeFailure::None;
    const bool done = webservice::SaveSalesList(computerId, count, day, pointCode, zipped, &failure);
    posted(done, failure, QStringLiteral("Выгружены продажи на ") + dayText(day),
           QStringLiteral("не удалось выгрузить продажи от ") + dayText(day) + QStringLiteral(" на сервер"));
}
