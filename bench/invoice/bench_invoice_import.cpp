// Times the import of 100 invoice files of 200 lines each (read, parse, one
// transaction per file, names and stock lines, file deleted), in lines per second,
// next to the same rows inserted by one EXECUTE BLOCK, to the import's statement for
// a line run per line without any file, to its statement for several lines a call, and
// to the files read without storing.
#include "data/invoice/ImportPolicy.h"
#include "data/invoice/InvoiceDocument.h"
#include "data/invoice/InvoiceImporter.h"
#include "data/invoice/InvoiceSql.h"
#include "data/invoice/LineWriter.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/sys/CodePage.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <array>
#include <cstdio>

namespace {

// The import runs 100 files of 200 lines each, 20,000 lines in all. Every lines-per-second figure
// in main divides that count by a time in milliseconds.
constexpr int kFiles = 100;
constexpr int kLines = 200;

// The importer reports through ImportProgress. Loading and loaded do nothing here so the timed run
// stays quiet, while failures go to stderr so a lost file shows beside the timings.
class NoProgress final : public invoice::ImportProgress
{
public:
    void loading(const QString &) override {}
    void loaded(const QString &) override {}
    void failed(const QList<invoice::ImportFailure> &failures) override
    {
        for (const auto &failure : failures)
            std::fprintf(stderr, "%s: %s\n", qPrintable(failure.fileName), qPrintable(failure.error));
    }
};

// Builds the text of one file, with the header's ID and number taken from the file's index. Lines
// are written with decimal commas and day-first dates, and the whole text is encoded at the end to
// match the windows-1251 declaration in its prolog.
QByteArray invoiceFile(int file)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Накладная PointID=\"1\">\r\n"
                                  "<Заголовок><ID>%1</ID><NUM_DOC>%1</NUM_DOC><DATA_DOC>15.03.2026</DATA_DOC>"
                                  "<DISTRIB_NAME>Поставщик</DISTRIB_NAME><DISTRIB_NUM>Б-%1</DISTRIB_NUM>"
                                  "<NAKLAD_SUM_ROZN>1000,00</NAKLAD_SUM_ROZN></Заголовок>\r\n<Строки>\r\n")
                       .arg(file);
    for (int line = 0; line < kLines; ++line) {
        const int id = file * kLines + line;
        text += QStringLiteral("<Строка><TRADE_NAME_ID>%1</TRADE_NAME_ID><TRADE_NAME>Препарат %1</TRADE_NAME>"
                               "<FABR_NAME_ID>%2</FABR_NAME_ID><FABR_NAME>Завод %2</FABR_NAME><ID>%1</ID>"
                               "<QNT>10</QNT><FASOVKA>1</FASOVKA><SERIES>S%1</SERIES><GDATE>01.12.2028</GDATE>"
                               "<PRICE_DISTR>40,10</PRICE_DISTR><PRICE_ROZN>55,50</PRICE_ROZN>"
                               "<EAN13>460000000001</EAN13><NDS>10</NDS></Строка>\r\n")
                    .arg(id)
                    .arg(id % 500 + 1);
    }
    text += QStringLiteral("</Строки>\r\n</Накладная>\r\n");
    return sys::toWindows1251(text);
}

// Runs one statement without parameters in a transaction of its own and commits it. The block's
// timing therefore includes preparing the statement and committing.
void exec(fb::Attachment &db, const QString &sql)
{
    fb::Transaction tr(db);
    fb::Statement statement(db, tr, sql, fb::Statement::Parameters::None);
    statement.execute();
    tr.commit();
}

// Files are named nakl_1.xml to nakl_100.xml. readFiles rebuilds the same names to open them, so
// the two must agree.
void writeFiles(const QString &folder)
{
    for (int file = 1; file <= kFiles; ++file) {
        QFile out(QDir(folder).filePath(QStringLiteral("nakl_%1.xml").arg(file)));
        out.open(QIODevice::WriteOnly);
        out.write(invoiceFile(file));
    }
}

// The files are written before the timer starts, so only the importer's run over the folder is
// measured.
double importFiles(fb::Attachment &db)
{
    QTemporaryDir folder;
    writeFiles(folder.path());
    NoProgress progress;
    invoice::InvoiceImporter importer(db, progress);
    QElapsedTimer timer;
    timer.start();
    const invoice::RunResult result = importer.run(folder.path(), invoice::ImportPolicy::desk("1", QDate(2001, 1, 1)));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // A shortfall is only reported on stderr. The time is returned either way, and main still
    // divides all 20,000 lines by it.
    if (result.imported != kFiles)
        std::fprintf(stderr, "imported %d of %d files\n", result.imported, kFiles);
    return ms;
}

// The import's two passes over each file (checked with its header kept, then the lines
// handed on) and the line fields it reads, with nothing stored.
double readFiles()
{
    // As with the import, the files are written before timing starts. No database is used here.
    QTemporaryDir folder;
    writeFiles(folder.path());
    QElapsedTimer timer;
    timer.start();
    qsizetype characters = 0;
    for (int file = 1; file <= kFiles; ++file) {
        // Each file is opened once. readHeader and readLines are the two passes, run in that order
        // on the same InvoiceFile.
        const invoice::InvoiceFile source(QDir(folder.path()).filePath(QStringLiteral("nakl_%1.xml").arg(file)));
        source.readHeader();
        source.readLines([&characters](const invoice::FieldSet &line) {
            // Summing the length of each looked-up field keeps the lookups' results in use. A
            // total of zero at the end shows that no line reached the callback.
            for (const char *name : {"TRADE_NAME_ID", "TRADE_NAME", "FABR_NAME_ID", "FABR_NAME", "ID", "QNT", "SERIES", "GDATE", "PRICE_DISTR", "PRICE_ROZN",
                                     "EAN13", "FASOVKA", "NDS"})
                characters += line.text(QString::fromLatin1(name)).size();
        });
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (characters == 0)
        std::fprintf(stderr, "no line read\n");
    return ms;
}

// The whole workload as one server-side statement: 100 documents with IDs f + 100000, and 200
// lines each with ids (f + 100000) * 200 + l. For f = 1, l = 0 that gives 20,000,200. The per-line
// and batched runs later bind PRIHOD_DOC_ID f + 100000 on this same copy, so they refer to
// document rows this block writes. Each run keeps its line ids in a range of its own.
double executeBlock(fb::Attachment &db)
{
    const QString sql =
        QStringLiteral("execute block as declare f integer = 1; declare l integer; declare id integer; begin\n"
                       "  while (f <= %1) do begin\n"
                       "    update or insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME, DISTRIB_NUM_DOC, SUM_ROZN)\n"
                       "      values (:f + 100000, :f, '2026-03-15', 'Поставщик', 'Б-' || :f, 1000) matching (ID);\n"
                       "    l = 0;\n"
                       "    while (l < %2) do begin\n"
                       "      id = (:f + 100000) * %2 + l;\n"
                       "      update or insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (:id, 'Препарат ' || :id) matching (SERVER_ID);\n"
                       "      update or insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME, COUNTRY) values (mod(:id, 500) + 1, 'Завод ' || (mod(:id, 500) + 1), "
                       "null) matching (SERVER_ID);\n"
                       "      update or insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, SERIES_TOVAR,\n"
                       "          GDATE, PRICE_DISTR, PRICE_ROZN, EAN13, FASOVKA, NDS)\n"
                       "        values (:id, :f + 100000, :id, mod(:id, 500) + 1, 10, 'S' || :id, '2028-12-01', 40.10, 55.50,\n"
                       "          '460000000001', 1, 10) matching (ID);\n"
                       "      l = l + 1; end\n"
                       "    f = f + 1; end end")
            .arg(kFiles)
            .arg(kLines);
    QElapsedTimer timer;
    timer.start();
    // The time covers prepare, execute and commit, all done inside exec.
    exec(db, sql);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The import's own statement for a line, run once per line with values bound as they
// are, one transaction per file: what the engine costs when nothing is read or parsed.
double perLineCalls(fb::Attachment &db)
{
    // The one-line form of the statement is prepared once, before the timer starts, so preparation
    // is left out of the timing.
    fb::Transaction tr(db);
    fb::Statement st(db, tr, invoicesql::storeLines(1));
    QElapsedTimer timer;
    timer.start();
    for (int f = 1; f <= kFiles; ++f) {
        for (int l = 0; l < kLines; ++l) {
            // Ids start at (1 + 200000) * 200 = 40,000,200, clear of the block's 20,000,200 range
            // and the batched run's 60,000,200 range. Each line is therefore a new row rather than
            // a rewrite.
            const int id = (f + 200000) * kLines + l;
            // All eighteen parameters are bound by name on every call, so the name lookups are
            // part of the measured cost.
            st.setParam(QStringLiteral("TRADE_MODE"), 1);
            st.setParam(QStringLiteral("TRADE_SERVER_ID"), id);
            st.setParam(QStringLiteral("TRADE_NAME"), QStringLiteral("Препарат %1").arg(id));
            st.setParam(QStringLiteral("FABR_MODE"), 1);
            st.setParam(QStringLiteral("FABR_SERVER_ID"), id % 500 + 1);
            st.setParam(QStringLiteral("FABR_NAME"), QStringLiteral("Завод %1").arg(id % 500 + 1));
            st.setParam(QStringLiteral("ID"), id);
            st.setParam(QStringLiteral("PRIHOD_DOC_ID"), f + 100000);
            st.setParam(QStringLiteral("TRADE_NAME_ID"), id);
            st.setParam(QStringLiteral("FABR_NAME_ID"), id % 500 + 1);
            st.setParam(QStringLiteral("QNT"), 10);
            st.setParam(QStringLiteral("SERIES_TOVAR"), QStringLiteral("S%1").arg(id));
            st.setParam(QStringLiteral("GDATE"), QDate(2028, 12, 1));
            st.setParam(QStringLiteral("PRICE_DISTR"), 40.10);
            st.setParam(QStringLiteral("PRICE_ROZN"), 55.50);
            st.setParam(QStringLiteral("EAN13"), QStringLiteral("460000000001"));
            st.setParam(QStringLiteral("FASOVKA"), 1);
            st.setParam(QStringLiteral("NDS"), 10);
            st.execute();
        }
        // One commit per file, so a transaction spans 200 lines, as in the import.
        tr.commit();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// The import's statement for several lines in one call (what it runs through a server),
// the same values, one transaction per file.
double batchedCalls(fb::Attachment &db, int perCall)
{
    using namespace invoicesql;
    fb::Transaction tr(db);
    // storeLines(perCall) prepares a single statement that carries perCall lines in each execute.
    fb::Statement st(db, tr, storeLines(perCall));
    // Parameter names are built before timing, slot by slot in kLineParams order. names[slot *
    // kLineParamCount + param] is then the name for that slot and parameter.
    QStringList names;
    for (int slot = 0; slot < perCall; ++slot) {
        for (const char *name : kLineParams)
            names << lineParam(perCall, slot, name);
    }
    QElapsedTimer timer;
    timer.start();
    for (int f = 1; f <= kFiles; ++f) {
        for (int l = 0; l < kLines; l += perCall) {
            for (int slot = 0; slot < perCall; ++slot) {
                // Ids start at (1 + 300000) * 200 = 60,000,200, so this run writes rows of its own
                // as well.
                const int id = (f + 300000) * kLines + l + slot;
                // Values are stored by the index constants but bound by position. Each constant
                // must therefore equal its name's position in kLineParams, or values would land
                // under the wrong names.
                std::array<QVariant, kLineParamCount> values;
                values[kTradeMode] = 1;
                values[kTradeServerId] = id;
                values[kTradeName] = QStringLiteral("Препарат %1").arg(id);
                values[kFabrMode] = 1;
                values[kFabrServerId] = id % 500 + 1;
                values[kFabrName] = QStringLiteral("Завод %1").arg(id % 500 + 1);
                values[kId] = id;
                values[kPrihodDocId] = f + 100000;
                values[kTradeNameId] = id;
                values[kFabrNameId] = id % 500 + 1;
                values[kQnt] = 10;
                values[kSeriesTovar] = QStringLiteral("S%1").arg(id);
                values[kGdate] = QDate(2028, 12, 1);
                values[kPriceDistr] = 40.10;
                values[kPriceRozn] = 55.50;
                values[kEan13] = QStringLiteral("460000000001");
                values[kFasovka] = 1;
                values[kNds] = 10;
                for (int param = 0; param < kLineParamCount; ++param)
                    st.setParam(names[slot * kLineParamCount + param], values[size_t(param)]);
            }
            // One execute for every perCall lines, so the engine is called 200 / perCall times per
            // file.
            st.execute();
        }
        tr.commit();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The import gets its own copy of the template database.
    dbtest::TestDatabase db = schematest::templateCopy();
    const double lines = double(kFiles) * kLines;
    const double imported = importFiles(db.attachment());
    // The block on a fresh copy of its own, as the import had one: run after the import on
    // its copy, it wrote into the tables the import had filled and rewrote the makers the
    // import had written, and took a tenth longer than on a fresh copy.
    dbtest::TestDatabase fresh = schematest::templateCopy();
    // The block, the per-line calls and the batched calls share this second copy in this order.
    // The later two bind document IDs the block wrote.
    const double block = executeBlock(fresh.attachment());
    const double calls = perLineCalls(fresh.attachment());
    const double batched = batchedCalls(fresh.attachment(), invoice::LineWriter::kMostLinesPerCall);
    // Reading needs no database, so it runs last and on its own.
    const double read = readFiles();
    // Rate = lines * 1000 / ms. For example, 20,000 lines in 4,000 ms is 5,000 lines/s. A ratio
    // above 1 in the following lines means that run took longer than the block.
    std::printf("invoice import: %d files x %d lines in %.0f ms, %.0f lines/s\n", kFiles, kLines, imported, lines * 1000.0 / imported);
    std::printf("one EXECUTE BLOCK: the same rows in %.0f ms, %.0f lines/s (import/block time %.2f)\n", block, lines * 1000.0 / block, imported / block);
    std::printf("the import's line statement run per line with the same values, no file: %.0f ms (calls/block time %.2f)\n", calls, calls / block);
    std::printf("the same with %d lines to a call, as through a server: %.0f ms (batched/block time %.2f)\n", invoice::LineWriter::kMostLinesPerCall, batched,
                batched / block);
    std::printf("the files read and their line fields looked up, nothing stored: %.0f ms (read/block time %.2f)\n", read, read / block);
    return 0;
}
