/*
 * Supplies the shared data and helpers of the report tests. It builds in-memory datasets for the
 * receipt and price-tag templates and a variable handler that answers the receipt variables and
 * the connection parameters. It also has helpers that read a PDF as text and read one zip entry.
 * ReceiptReportTest::SetUp loads the all-objects template, binds the receipt lines, and offers the
 * variables; exported then writes files into the fixture's temporary folder.
 */
#include "tests/platform/report/ReportFixtures.h"
#include "tests/common/TestEnv.h"
#include <QDate>
#include <QProcess>
#include <quazip.h>
#include <quazipfile.h>

namespace reporttest {

QString pdfText(const QString &pdfPath)
{
    // Runs pdftotext with -layout and "-" as the output so the text comes on stdout; it waits up
    // to 20 seconds and returns whatever the tool wrote.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString fixture(const QString &name) { return testenv::fixture(QStringLiteral("reports/") + name); }

std::shared_ptr<report::MemoryDataset> receiptLines()
{
    // The order of these field names fixes the order of the values in every addRow below.
    auto ds = std::make_shared<report::MemoryDataset>(QStringList{QStringLiteral("TRADE_NAME"), QStringLiteral("QUANT"), QStringLiteral("PRICE"),
                                                                  QStringLiteral("GDATE"), QStringLiteral("EAN"), QStringLiteral("SERIES")});
    ds->addRow({QStringLiteral("Аспирин"), 2, 12.5, QDate(2027, 3, 1), QStringLiteral("4601234567893"), QStringLiteral("AB123")});
    ds->addRow({QStringLiteral("Но-шпа"), 1, 100.25, QDate(2028, 1, 31), QStringLiteral("2000000000015"), QStringLiteral("CD456")});
    // The third line has an empty EAN; the line sums are 2*12.5 = 25, 1*100.25 = 100.25 and 3*7.1
    // = 21.3, giving a total of 146.55.
    ds->addRow({QStringLiteral("Йод"), 3, 7.1, QDate(2026, 12, 5), QString(), QStringLiteral("EF789")});
    return ds;
}

std::shared_ptr<report::MemoryDataset> priceTags(int count)
{
    auto ds = std::make_shared<report::MemoryDataset>(
        QStringList{QStringLiteral("TRADE_NAME"), QStringLiteral("FABR_NAME"), QStringLiteral("PRICE_ROZN"), QStringLiteral("EAN_INTERNAL")});
    // Row i is named "Товар i" with price 10*i, so for 7 rows the last price is 70.
    for (int i = 1; i <= count; ++i)
        ds->addRow({QStringLiteral("Товар %1").arg(i), QStringLiteral("Завод %1").arg(i), 10.0 * i, QStringLiteral("2000000000015")});
    return ds;
}

void offerReceiptVariables(report::Report &report)
{
    // Variables are offered in named categories; setSecretVariable marks a name whose value the
    // tests expect never to appear in the output.
    report.addVariables(QStringLiteral(" Чек"),
                        {QStringLiteral("Наименование организации"), QStringLiteral("Номер товарного чека"), QStringLiteral("Фармацевт")});
    report.addVariables(QStringLiteral(" Параметры БД"), {QStringLiteral("DBPassword")});
    report.setSecretVariable(QStringLiteral("DBPassword"));
    // Answers by name from a fixed table and returns false for any name it does not hold; the
    // table also has the connection parameters that the query template reads.
    report.setVariableHandler([](const QString &name, QVariant &value) {
        // Built once on the first call and shared by every report given this handler.
        static const QHash<QString, QVariant> values{
            {QStringLiteral("Наименование организации"), QStringLiteral("ООО Ромашка")},
            {QStringLiteral("Номер товарного чека"), 42},
            {QStringLiteral("Фармацевт"), QStringLiteral("Иванова")},
            {QStringLiteral("DBPassword"), QStringLiteral("s3cretPW")},
            {QStringLiteral("DBName"), QStringLiteral("localhost:/data/kviron.fdb")},
            {QStringLiteral("DBUser"), QStringLiteral("SYSDBA")},
            {QStringLiteral("DBRole"), QString()},
            {QStringLiteral("DBCharset"), QStringLiteral("WIN1251")},
            {QStringLiteral("AptName"), QStringLiteral("Аптека №5")},
        };
        if (!values.contains(name))
            return false;
        value = values.value(name);
        return true;
    });
}

QByteArray zipEntry(const QString &zipPath, const QString &entry)
{
    QuaZip zip(zipPath);
    // A failure to open the archive, find the entry or open it returns an empty array, so callers
    // can't tell a missing entry from an empty one.
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
        return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ReceiptReportTest::SetUp()
{
    // ASSERT stops the test in SetUp if the template does not load.
    ASSERT_TRUE(report.loadFromFile(fixture(QStringLiteral("all_objects.fr3"))));
    report.setDataset(QStringLiteral("Товары в чеке"), receiptLines());
    offerReceiptVariables(report);
}

QString ReceiptReportTest::exported(report::ExportFormat format, const QString &name)
{
    const QString path = dir.filePath(name);
    // EXPECT rather than ASSERT still returns the path when the export fails, and puts lastError
    // into the failure message.
    EXPECT_TRUE(report.exportTo(format, path)) << report.lastError().toStdString();
    return path;
}

} // namespace reporttest
