/*
 * Exports the receipt fixture to each format and reads the file back with a reader independent of
 * the report code. PDF goes through pdftotext, JPEG through QImageReader, CSV through a
 * Windows-1251 decoder, and ODS and XLSX through their zip entries. The last test checks that
 * every format fails with an error text when the target folder doesn't exist.
 */
#include "tests/platform/report/ReportFixtures.h"
#include "platform/report/Report.h"
#include <QFile>
#include <QImageReader>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

using Exports = ReceiptReportTest;

TEST_F(Exports, PdfOpensInPdftotext) { EXPECT_TRUE(pdfText(exported(ExportFormat::Pdf, QStringLiteral("r.pdf"))).contains(QStringLiteral("Но-шпа"))); }

TEST_F(Exports, JpegOpensAsAnImageOfThePage)
{
    QImageReader reader(exported(ExportFormat::Jpeg, QStringLiteral("r.jpg")));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    // The page keeps the A4 portrait ratio of 297 by 210, within 0.01.
    EXPECT_NEAR(double(image.height()) / image.width(), 297.0 / 210.0, 0.01);
    // Not a blank page.
    bool dark = false;
    // Samples every second pixel in both directions and stops at the first one with gray below 64.
    for (int y = 0; y < image.height() && !dark; y += 2)
        for (int x = 0; x < image.width() && !dark; x += 2)
            dark = qGray(image.pixel(x, y)) < 64;
    EXPECT_TRUE(dark);
}

TEST_F(Exports, CsvRowsInWindows1251)
{
    QFile file(exported(ExportFormat::Csv, QStringLiteral("r.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringDecoder decode("windows-1251");
    // Rows end with CRLF and cells are split on semicolons; the Аспирин row holds the price 12,50
    // and the line sum 25,00.
    const QStringList lines = QString(decode(file.readAll())).split(QStringLiteral("\r\n"));
    const auto row = std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains(QStringLiteral("1. Аспирин")); });
    ASSERT_NE(row, lines.end());
    const QStringList cells = row->split(QLatin1Char(';'));
    EXPECT_TRUE(cells.contains(QStringLiteral("12,50"))) << row->toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("25,00"))) << row->toStdString();
    const auto header = std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains(QStringLiteral("Наименование")); });
    ASSERT_NE(header, lines.end());
    // Same column for the header and its values.
    EXPECT_EQ(header->split(QLatin1Char(';')).indexOf(QStringLiteral("Цена")), cells.indexOf(QStringLiteral("12,50")));
}

TEST_F(Exports, OdsIsAZipWithContentXml)
{
    const QString path = exported(ExportFormat::Ods, QStringLiteral("r.ods"));
    EXPECT_EQ(zipEntry(path, QStringLiteral("mimetype")), QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
    const QString content = QString::fromUtf8(zipEntry(path, QStringLiteral("content.xml")));
    EXPECT_TRUE(content.contains(QStringLiteral("<text:p>1. Аспирин</text:p>")));
    // ODS keeps numeric cells as dot-decimal office:value, here the receipt total 146.55.
    EXPECT_TRUE(content.contains(QStringLiteral("office:value=\"146.55\"")));
    EXPECT_FALSE(zipEntry(path, QStringLiteral("META-INF/manifest.xml")).isEmpty());
}

TEST_F(Exports, XlsIsAnExcelWorkbook)
{
    const QString path = exported(ExportFormat::Xls, QStringLiteral("r.xlsx"));
    const QString strings = QString::fromUtf8(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    EXPECT_TRUE(strings.contains(QStringLiteral("1. Аспирин")));
    const QString sheet = QString::fromUtf8(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // XLSX keeps texts in the shared-string table and numbers as <v> elements in the sheet.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>146.55</v>"))) << sheet.left(2000).toStdString();
}

TEST_F(Exports, UnwritablePathFails)
{
    for (auto format : {ExportFormat::Pdf, ExportFormat::Jpeg, ExportFormat::Csv, ExportFormat::Ods, ExportFormat::Xls}) {
        // The subfolders don't exist in the temporary folder, so each export must return false and
        // set lastError.
        EXPECT_FALSE(report.exportTo(format, dir.filePath(QStringLiteral("нет/папки/r.out"))));
        EXPECT_FALSE(report.lastError().isEmpty());
    }
}
