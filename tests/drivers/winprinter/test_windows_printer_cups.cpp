/*
 * Prints a receipt through a real CUPS queue named Касса backed by cups-pdf, then checks the PDF
 * that lands in cups-pdf's output folder. prepareKassaQueue makes sure CUPS, cups-pdf and the
 * scheduler are present, starting cupsd when running as root, and creates the queue if needed. Any
 * missing piece skips the test, with its reason as the message. The helpers run external tools
 * with a 20-second limit and poll with waitFor.
 */
#include "drivers/UKKMDriverFactory.h"
#include "drivers/UWindowsPrinter.h"
#include "platform/report/Printers.h"
#include "platform/report/UiHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString Ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// Returns the exit code, or -1 when the tool runs past 20 seconds or does not exit normally.
// Stdout and stderr are merged into output.
int run(const QString &program, const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(20000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool schedulerRunning()
{
    QString out;
    // lpstat -r must succeed and must not report the scheduler as not running.
    return run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out) == 0 && !out.contains(QStringLiteral("not running"));
}

// Waits (polling, up to about the given seconds) for cond.
template <typename Cond>
bool waitFor(Cond cond, int seconds)
{
    // Checks every 100 ms, seconds * 10 times, then once more, so a condition met at the very end
    // still counts.
    for (int i = 0; i < seconds * 10; ++i) {
        if (cond())
            return true;
        QThread::msleep(100);
    }
    return cond();
}

// The folder cups-pdf writes this user's jobs into.
QString cupsPdfOutput()
{
    // The default folder. A later Out line in cups-pdf.conf wins over an earlier one; ${HOME} and
    // ${USER} are then expanded, with USER falling back to root.
    QString out = QStringLiteral("/var/spool/cups-pdf/${USER}");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly))
        for (const QString &line : QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Out ")))
                out = line.mid(4).trimmed();
    out.replace(QStringLiteral("${HOME}"), QDir::homePath());
    out.replace(QStringLiteral("${USER}"), qEnvironmentVariable("USER", QStringLiteral("root")));
    return out;
}

QStringList pdfsIn(const QString &folder) { return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files); }

// Why the queue "Касса" cannot be had here; empty once it exists.
QString prepareKassaQueue()
{
    // Each failed check returns a reason that becomes the skip message; an empty result means the
    // queue is ready.
    if (QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty() && !QFileInfo::exists(QStringLiteral("/usr/sbin/lpadmin")))
        return QStringLiteral("cups is not installed");
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")) || !QFileInfo::exists(Ppd))
        return QStringLiteral("printer-driver-cups-pdf is not installed");
    if (!schedulerRunning()) {
        // Only root can start cupsd here, and the scheduler then gets 15 seconds to answer lpstat.
        if (geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd")))
            return QStringLiteral("the CUPS scheduler is not running and cannot be started by this user");
        run(QStringLiteral("/usr/sbin/cupsd"), {});
        if (!waitFor(schedulerRunning, 15))
            return QStringLiteral("the CUPS scheduler did not start");
    }
    // lpstat -p fails when the queue is missing. The queue is then created, enabled, on the
    // cups-pdf backend.
    if (run(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("Касса")}) != 0) {
        QString out;
        if (run(QStringLiteral("/usr/sbin/lpadmin"),
                {QStringLiteral("-p"), QStringLiteral("Касса"), QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                 Ppd},
                &out)
            != 0)
            return QStringLiteral("lpadmin could not create the queue: ") + out;
    }
    return {};
}

// The non-blank text lines of a PDF (warnings on stderr left out).
QStringList pdfLines(const QString &path)
{
    QProcess p;
    // Only stdout is read, so pdftotext warnings never become lines.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(20000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeIf([](const QString &l) { return l.trimmed().isEmpty(); });
    return lines;
}

// A receipt of seven lines prints six non-blank ones (one is empty).
constexpr int ReceiptLines = 6;

} // namespace

TEST(WindowsPrinterCups, PrintsTheReceiptOnTheCupsPdfQueueKassa)
{
    const QString why = prepareKassaQueue();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QStringList errors;
    report::setErrorReporter([&](const QString &t) { errors << t; });
    const QString folder = cupsPdfOutput();
    // Files already in the folder are remembered, so only a new file counts as this job's output.
    const QStringList before = pdfsIn(folder);

    auto driver = CreateKKMDriver(3, QStringLiteral("10"));
    ASSERT_TRUE(driver->DriverConnect(QStringLiteral("COM1"), 0, 280));
    driver->OrgName = QStringLiteral("ООО Ромашка");
    driver->StartWork();
    driver->PrintCheck(QString(), {QStringLiteral("Аспирин")}, {12.5}, {2}, {1}, {}, 25, 25, 1);
    driver->EndWork();
    report::setErrorReporter({});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    QString printed;
    ASSERT_TRUE(waitFor(
        [&] {
            // If several new PDFs appear, the last one listed is taken.
            for (const QString &f : pdfsIn(folder))
                if (!before.contains(f))
                    printed = QDir(folder).filePath(f);
            // cups-pdf writes the file in place: wait until it is whole.
            return !printed.isEmpty() && pdfLines(printed).size() == ReceiptLines;
        },
        30))
        << "no whole receipt PDF in " << folder.toStdString();
    // cups-pdf re-renders the job through Ghostscript, whose fonts lose their
    // character map: the page's lines are there, their letters are not
    // readable back (the text itself is checked on the PDF-file printer).
    EXPECT_EQ(pdfLines(printed).size(), ReceiptLines);
    QString info;
    // pdfinfo must report exactly one page.
    run(QStringLiteral("pdfinfo"), {printed}, &info);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();
    // The file is removed so a later run starts from the same folder contents.
    QFile::remove(printed);
}
