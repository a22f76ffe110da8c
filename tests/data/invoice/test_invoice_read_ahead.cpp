// Files read on their own thread while earlier ones are stored: the order, the bound on
// what is read ahead, and failing files among good ones.
#include "tests/data/invoice/ImportFixture.h"
#include "tests/data/invoice/InvoiceLines.h"
#include "data/invoice/ImportSteps.h"
#include "data/invoice/LineWriter.h"
#include "data/invoice/ReadAhead.h"
#include "tests/common/QStringPrinter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>

using invoicetest::documentFile;
using invoicetest::ImportFixture;
using invoicetest::kNothingStored;
using invoicetest::storedDocument;
using invoicetest::wholeDocument;

namespace {

constexpr int kBatch = invoice::ReadAhead::kLinesPerBatch;

class InvoiceReadAhead : public ImportFixture
{};

std::atomic<int> linesRead{0};

void countLinesRead(invoice::ImportStep step)
{
    if (step == invoice::ImportStep::LinesRead)
        ++linesRead;
}

// The batches read so far, once the reading thread has read some and stopped for a while.
int batchesReadWhenStill()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        const int seen = linesRead;
        QThread::msleep(100);
        if (seen > 0 && seen == linesRead)
            return seen;
    }
    return linesRead;
}

// The ids of the lines a file hands on, in their order.
QList<int> idsOf(invoice::ReadAhead &files)
{
    QList<int> ids;
    std::vector<invoice::LineValues> batch;
    while (files.nextLines(batch)) {
        for (const invoice::LineValues &values : batch)
            ids << values[invoicesql::kId].toInt();
    }
    return ids;
}

QList<int> idRange(int doc, int from, int to)
{
    QList<int> ids;
    for (int line = from; line < to; ++line)
        ids << doc * 1000 + line;
    return ids;
}

// Nobody takes the lines: the thread stops at its bound and waits. Then every line comes
// in the file's order; a file left part-way gives way to the next one whole.
TEST_F(InvoiceReadAhead, StopsAtItsBoundAndHandsOnEveryLineInOrder)
{
    const int longFile = invoice::ReadAhead::kMostLinesAhead * 3;
    writeFile("nakl_1.xml", documentFile(201, longFile));
    writeFile("nakl_2.xml", documentFile(202, 3 * kBatch + 5));
    writeFile("nakl_3.xml", documentFile(203, kBatch + 1));
    linesRead = 0;
    invoice::setImportStepHook(&countLinesRead);
    {
        invoice::ReadAhead files({folder.filePath("nakl_1.xml"), folder.filePath("nakl_2.xml"), folder.filePath("nakl_3.xml")},
                                 invoice::ImportPolicy::desk("101", QDate(2001, 1, 1)));
        const int ahead = batchesReadWhenStill();
        EXPECT_GT(ahead, 0);
        EXPECT_LE(ahead * kBatch, invoice::ReadAhead::kMostLinesAhead);

        const invoice::ReadResult first = files.nextFile();
        EXPECT_EQ(first.status, invoice::ReadResult::Status::Invoice);
        EXPECT_EQ(first.document.header.text(QStringLiteral("ID")), "201");
        EXPECT_EQ(idsOf(files), idRange(201, 0, longFile));
        EXPECT_EQ(files.linesResult().status, invoice::ReadResult::Status::Invoice);

        EXPECT_EQ(files.nextFile().document.header.text(QStringLiteral("ID")), "202");
        std::vector<invoice::LineValues> batch;
        ASSERT_TRUE(files.nextLines(batch));
        EXPECT_EQ(batch.size(), size_t(kBatch));

        EXPECT_EQ(files.nextFile().document.header.text(QStringLiteral("ID")), "203");
        EXPECT_EQ(idsOf(files), idRange(203, 0, kBatch + 1));
    }
    invoice::setImportStepHook(nullptr);
}

// Files of several calls each, one failing as it is parsed and one as its lines are
// written, among good ones: each failure is the one the file gives alone, in the order
// of the files; the others are stored whole, the failed ones not at all and kept.
TEST_F(InvoiceReadAhead, FailingFilesAmongGoodOnesAreReportedAsAloneAndTheOthersStored)
{
    const int count = 3 * kBatch + 7;
    const QByteArray unparsed = invoicetest::invoiceFile("101", "<ID>202</ID></Строки>", {});
    const QString refused = QStringLiteral("<TRADE_NAME_ID>9590</TRADE_NAME_ID><ID>204999</ID><QNT>1</QNT>"
                                           "<PRICE_ROZN>-5</PRICE_ROZN>");
    const QByteArray unwritten = documentFile(204, count, 2 * kBatch + 3, refused);
    const auto aloneError = [](const QByteArray &bytes) {
        invoicetest::RecordingProgress progress;
        dbtest::TestDatabase db = schematest::templateCopy();
        QTemporaryDir folder;
        QFile file(QDir(folder.path()).filePath("nakl_x.xml"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        invoice::InvoiceImporter importer(db.attachment(), progress);
        const invoice::RunResult result = importer.run(folder.path(), invoice::ImportPolicy::desk("101", QDate(2001, 1, 1)));
        return result.failures.size() == 1 ? result.failures[0].error : QStringLiteral("failures: %1").arg(result.failures.size());
    };
    const QList<invoice::ImportFailure> expected = {{"nakl_2.xml", aloneError(unparsed)}, {"nakl_4.xml", aloneError(unwritten)}};
    EXPECT_TRUE(expected[0].error.startsWith(QStringLiteral("открывающий тег не совпадает с закрывающим"))) << expected[0].error.toStdString();
    EXPECT_FALSE(expected[1].error.isEmpty());

    for (const int perCall : {1, invoice::LineWriter::kMostLinesPerCall}) {
        SCOPED_TRACE(std::to_string(perCall) + " to a call");
        dbtest::TestDatabase db = schematest::templateCopy();
        QTemporaryDir folder;
        const auto write = [&folder](const char *name, const QByteArray &bytes) {
            QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        };
        write("nakl_1.xml", documentFile(201, count));
        write("nakl_2.xml", unparsed);
        write("nakl_3.xml", documentFile(203, count));
        write("nakl_4.xml", unwritten);
        write("nakl_5.xml", documentFile(205, count));
        invoicetest::RecordingProgress progress;
        invoice::InvoiceImporter importer(db.attachment(), progress);
        importer.setLinesPerCall(perCall);
        const invoice::RunResult result = importer.run(folder.path(), invoice::ImportPolicy::desk("101", QDate(2001, 1, 1)));

        EXPECT_EQ(result.imported, 3);
        EXPECT_EQ(result.failures, expected);
        EXPECT_EQ(progress.loadings,
                  (QStringList{"Загружаю накладную Р-201", "Загружаю накладную Р-203", "Загружаю накладную Р-204", "Загружаю накладную Р-205"}));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"nakl_2.xml", "nakl_4.xml"}));
        for (const int doc : {201, 203, 205})
            EXPECT_EQ(storedDocument(db, doc), wholeDocument(doc, count)) << doc;
        EXPECT_EQ(storedDocument(db, 204), kNothingStored);
        EXPECT_EQ(db.scalar("select count(*) from TBL_TRADE_NAME where SERVER_ID = 9590").toInt(), 0);
    }
}

}
