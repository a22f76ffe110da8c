// Peak memory of reading and importing one large invoice file (100,000 lines, about 28 MB)
// against the file's size. Each case runs in a child process of its own, so that each
// peak (getrusage's ru_maxrss) is that case's alone: the file read as a stream, the same
// file imported into a database, and, for comparison, the whole document held in memory.
#include "data/invoice/ImportPolicy.h"
#include "data/invoice/InvoiceDocument.h"
#include "data/invoice/InvoiceImporter.h"
#include "data/invoice/ImportProgress.h"
#include "platform/sys/CodePage.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// At 100,000 lines the file is far larger than anything held per line, so any growth in peak
// memory shows clearly.
constexpr int kLines = 100000;

// The importer tells the header once the first pass has checked the whole file.
class PassClock final : public invoice::ImportProgress
{
public:
    // Holds a reference to the timer, so the clock must not outlive it. loading records the
    // milliseconds elapsed at the moment the importer calls it.
    explicit PassClock(const QElapsedTimer &timer) : timer_(timer) {}
    void loading(const QString &) override { checkedMs = timer_.elapsed(); }
    void loaded(const QString &) override {}
    void failed(const QList<invoice::ImportFailure> &failures) override { std::fprintf(stderr, "%s\n", qPrintable(invoice::failuresText(failures))); }

    // Stays 0 if loading is never called. main prints the "checked in" line only when this is
    // above 0.
    qint64 checkedMs = 0;

private:
    const QElapsedTimer &timer_;
};

// Written a line at a time, so that the parent's memory stays small too.
void writeInvoice(const QString &path)
{
    // The header, each line and the closing tags are encoded and written separately. The whole
    // text never exists in memory at once.
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(sys::toWindows1251(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Накладная PointID=\"1\">\r\n"
                                                "<Заголовок><ID>1</ID><NUM_DOC>1</NUM_DOC><DATA_DOC>15.03.2026</DATA_DOC><DISTRIB_NAME>Поставщик</DISTRIB_NAME>"
                                                "<DISTRIB_NUM>Б-1</DISTRIB_NUM><NAKLAD_SUM_ROZN>1000,00</NAKLAD_SUM_ROZN></Заголовок>\r\n<Строки>\r\n")));
    for (int line = 1; line <= kLines; ++line) {
        out.write(sys::toWindows1251(QStringLiteral("<Строка><TRADE_NAME_ID>%1</TRADE_NAME_ID><TRADE_NAME>Препарат %1</TRADE_NAME>"
                                                    "<FABR_NAME_ID>%2</FABR_NAME_ID><FABR_NAME>Завод %2</FABR_NAME><ID>%1</ID><QNT>10</QNT>"
                                                    "<GDATE>01.12.2028</GDATE><PRICE_DISTR>40,10</PRICE_DISTR>"
                                                    "<PRICE_ROZN>55,50</PRICE_ROZN><EAN13>460000000001</EAN13></Строка>\r\n")
                                         .arg(line)
                                         .arg(line % 500 + 1)));
    }
    out.write(sys::toWindows1251(QStringLiteral("</Строки>\r\n</Накладная>\r\n")));
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux. A peak can only rise,
// which is why each case runs in a fresh process and measures its growth as after minus before.
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One case in this process: prints "<peak before> <peak after> <lines> <ms> <ms of the check>".
int runCase(const QString &kind, const QString &path)
{
    long before = 0;
    qint64 lines = 0;
    qint64 checkedMs = 0;
    QElapsedTimer timer;
    // The database copy and the folder are made before `before` is read. Their memory counts in
    // the starting peak, not in the growth the import adds.
    if (kind == QLatin1String("import")) {
        dbtest::TestDatabase db = schematest::templateCopy();
        QTemporaryDir folder;
        // The importer takes a folder, so the file is copied under the nakl_ name into a folder
        // holding only it.
        QFile::copy(path, QDir(folder.path()).filePath(QStringLiteral("nakl_big.xml")));
        PassClock clock(timer);
        invoice::InvoiceImporter importer(db.attachment(), clock);
        before = peakKb();
        timer.start();
        // Lines are the count of imported files times 100,000, not a count of stored rows. One
        // imported file gives 100,000 and a failed file gives 0.
        lines = importer.run(folder.path(), invoice::ImportPolicy::desk("1", QDate(2001, 1, 1))).imported * qint64(kLines);
        checkedMs = clock.checkedMs;
    } else if (kind == QLatin1String("stream")) {
        before = peakKb();
        timer.start();
        const invoice::InvoiceFile file(path);
        // Lines are only read when the header pass reports an invoice. Otherwise the case prints 0
        // lines.
        if (file.readHeader().status == invoice::ReadResult::Status::Invoice)
            file.readLines([&lines](const invoice::FieldSet &) { ++lines; });
    } else {
        before = peakKb();
        timer.start();
        // The whole document is read into memory before its lines are counted, which is the
        // comparison case.
        lines = invoice::readInvoiceFile(path).document.lines.size();
    }
    // Five space-separated numbers, in the order main's sscanf reads them back.
    std::printf("%ld %ld %lld %lld %lld\n", before, peakKb(), qlonglong(lines), qlonglong(timer.elapsed()), qlonglong(checkedMs));
    return 0;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QStringList args = app.arguments();
    // A run with exactly "--case KIND PATH" is a child. Any other set of arguments makes this
    // process the parent.
    if (args.size() == 4 && args[1] == QLatin1String("--case"))
        return runCase(args[2], args[3]);

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("nakl_big.xml"));
    writeInvoice(path);
    // 1024 * 1024 bytes to a megabyte, the same unit used for the peaks below.
    const double fileMb = double(QFileInfo(path).size()) / (1024 * 1024);
    std::printf("invoice file: %d lines, %.1f MB\n", kLines, fileMb);
    const struct
    {
        const char *kind;
        const char *what;
    } cases[] = {
        {"stream", "read as a stream (checked, then the lines)"},
        {"import", "imported (both passes, lines stored)"},
        {"document", "whole document held in memory"},
    };
    for (const auto &c : cases) {
        QProcess child;
        // Each child is this same executable, given the case's kind and the shared file path.
        child.start(app.applicationFilePath(), {QStringLiteral("--case"), QString::fromLatin1(c.kind), path});
        // 600,000 ms is ten minutes. A timeout or a nonzero exit skips the case, with the child's
        // stderr shown.
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s: the case failed: %s\n", c.kind, child.readAllStandardError().constData());
            continue;
        }
        long before = 0, after = 0;
        long long lines = 0, ms = 0, checkedMs = 0;
        std::sscanf(child.readAllStandardOutput().constData(), "%ld %ld %lld %lld %lld", &before, &after, &lines, &ms, &checkedMs);
        // Peaks are in kilobytes, so dividing by 1024 gives MB. For example, 30,720 KB of growth
        // is 30 MB, about 1.07 times a 28 MB file.
        const double addedMb = double(after - before) / 1024;
        std::printf("%-45s %7lld lines in %6lld ms; peak %6.1f MB, %6.1f MB above the start (%.2f x the file)\n", c.what, lines, ms, double(after) / 1024,
                    addedMb, addedMb / fileMb);
        if (checkedMs > 0)
            std::printf("%-45s the whole file checked in %lld ms before the first row\n", "", checkedMs);
    }
    return 0;
}
