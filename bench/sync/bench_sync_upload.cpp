// Times a stock upload of 100,000 lines (query, text, zip, post to the fake web
// service) next to the bare query over the same rows.
#include "tests/fakes/webservice/FakeWebService.h"
#include "sync/ExchangeUploads.h"
#include "sync/UploadFormat.h"
#include "data/net/WebServiceAddress.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <cstdio>

int main(int argc, char **argv)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCoreApplication app(argc, argv);
    constexpr int kLines = 100000;
    dbtest::TestDatabase db = schematest::templateCopy();
    // Existing check lines and stock lines are emptied, so the query sees only these 100,000
    // lines. Each line has its own trade name i + 1, one of 500 makers and the same barcode.
    db.execute({QStringLiteral("delete from TBL_CHECK_LINES"), QStringLiteral("delete from TBL_PRIHOD_DOC_LINES"),
                QStringLiteral("insert into TBL_PRIHOD_DOC (ID, DATA_DOC, DISTRIB_NAME) values (900001, '2026-03-01', 'Поставщик')"),
                QStringLiteral("execute block as declare i integer = 0; begin"
                               " while (i < %1) do begin"
                               " insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT,"
                               " PRICE_DISTR, PRICE_ROZN, QNT_BALANCE, QNT_RESERVED, SERIES_TOVAR, EAN13, GDATE)"
                               " values (:i + 1, 900001, :i + 1, mod(:i, 500) + 1, 10, 12.34, 19.99, 10, 0, 'SER' || :i,"
                               " '4601234567890', '2028-01-31');"
                               " i = i + 1; end end")
                    .arg(kLines)});

    // The upload is posted to this local service. If it cannot listen, the run ends with 1 before
    // anything is timed.
    fakews::FakeWebService service;
    if (!service.listen())
        return 1;
    net::setWebServiceAddress(service.address());
    fb::Transaction tr(db.attachment());
    // The message callback ignores every message it gets.
    ExchangeUploads uploads(db.attachment(), tr, [](const QString &) {});

    QElapsedTimer clock;
    clock.start();
    int rows = 0;
    // The bare statement runs in tr, so tr must be started first.
    tr.ensureStarted();
    fb::Statement bare(db.attachment(), tr, QString::fromUtf8(syncsql::kGetOstatki), fb::Statement::Parameters::None);
    bare.execute();
    while (bare.next()) {
        // Reads the first ten fields of each row, so fetching is part of the bare time.
        for (int i = 0; i < 10; ++i)
            bare.value(i);
        ++rows;
    }
    bare.close();
    // restart returns the time elapsed and starts the clock again, so each figure covers only its
    // own step.
    const qint64 queryMs = clock.restart();

    // Builds the text with its own run of the query, which is why it is printed as query + text.
    const QByteArray text = uploads.stockText(QStringLiteral("1"));
    const qint64 textMs = clock.restart();
    const QByteArray zipped = upload::ZipStream(text, QStringLiteral("OstatokData.txt"));
    const qint64 zipMs = clock.restart();
    // The whole upload runs its own query, text, zip and post, separately from the steps above.
    uploads.UploadStock(QStringLiteral("1"), QStringLiteral("1"));
    const qint64 wholeMs = clock.elapsed();

    std::printf("rows %d: bare query %lld ms; query + text %lld ms (%lld bytes); zip %lld ms (%lld bytes);"
                " whole upload %lld ms\n",
                rows, qint64(queryMs), qint64(textMs), qint64(text.size()), qint64(zipMs), qint64(zipped.size()), qint64(wholeMs));
    // Clears the address so nothing after this keeps pointing at the service, which is about to
    // stop.
    net::setWebServiceAddress({});
    return 0;
}
