/*
 * Writes a prepared report to a file in one of five formats, chosen by exportReport. PDF goes
 * through paintPages, which sets each page to its own paper size and hands the drawing to
 * Renderer, while JPEG renders each page to its own image. CSV, ODS and XLSX flatten the report
 * with tableOf and write its cells, typing numbers where the format allows. Each writer reports
 * failure through fail, which fills the optional error text and returns false.
 */
#include "platform/report/Export.h"
#include "platform/report/Renderer.h"
#include "platform/report/TableLayout.h"
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringEncoder>
#include <QXmlStreamWriter>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include "platform/report/XlsxWriterLibrary.h"

namespace report {

namespace {

// Returns false so writers can end with return fail(...) or ok || fail(...); the message is
// dropped when the caller passed no error pointer.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString cannotWrite(const QString &path) { return QStringLiteral("Не удалось записать файл %1").arg(path); }

// Only these four types count as numbers for ODS and XLSX cells; any other value, including other
// integer types, is written from its text.
bool isNumber(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Float;
}

bool writePdf(const PreparedReport &report, const QString &path, QString *error)
{
    QPdfWriter pdf(path);
    // 300 dpi device resolution; paintPages takes its millimetre scale from the device's logical
    // DPI, so the drawing follows this value.
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("KvironDesk"));
    // A run that paints but leaves a missing or empty file is still reported as a failure.
    return (paintPages(pdf, report) && QFileInfo(path).size() > 0) || fail(error, cannotWrite(path));
}

bool writeJpeg(const PreparedReport &report, const QString &path, QString *error)
{
    const QFileInfo info(path);
    // An empty report still yields one image of a default blank page, so the chosen path gets a
    // file.
    const std::vector<PreparedPage> blank(1);
    const auto &pages = report.pages.empty() ? blank : report.pages;
    for (size_t i = 0; i < pages.size(); ++i) {
        // Page 1 keeps the chosen path and later pages add _n before the suffix, e.g. /tmp/r.jpg
        // with three pages gives /tmp/r.jpg, /tmp/r_2.jpg and /tmp/r_3.jpg.
        const QString file = i == 0 ? path : info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_%1.").arg(i + 1) + info.suffix();
        // Each page is rendered at 150 dpi and saved at quality 90; the first failure stops the
        // loop and leaves the earlier pages on disk.
        if (!Renderer::pageImage(pages[i], 150).save(file, "JPG", 90))
            return fail(error, cannotWrite(file));
    }
    return true;
}

QString csvField(const QString &text)
{
    // A field holding the separator, a quote or a line break is quoted with its inner quotes
    // doubled, e.g. a;b"c becomes "a;b""c"; anything else is written as is.
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool writeCsv(const PreparedReport &report, const QString &path, QString *error)
{
    QString text;
    for (const auto &row : tableOf(report)) {
        QStringList cells;
        for (const auto &cell : row)
            cells << csvField(cell.text);
        // A semicolon separates cells and CRLF ends each row, the last one included.
        text += cells.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    // The whole text is converted to windows-1251 in one step before it is written.
    QStringEncoder encode("windows-1251");
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encode(text)) < 0 || !file.commit())
        return fail(error, cannotWrite(path));
    return true;
}

// Builds content.xml for a single sheet, with one table-row per table row and one table-cell per
// cell.
QByteArray odsContent(const Table &table)
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("office:document-content"));
    x.writeAttribute(QStringLiteral("xmlns:office"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0"));
    x.writeAttribute(QStringLiteral("xmlns:table"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0"));
    x.writeAttribute(QStringLiteral("xmlns:text"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0"));
    x.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
    x.writeStartElement(QStringLiteral("office:body"));
    x.writeStartElement(QStringLiteral("office:spreadsheet"));
    x.writeStartElement(QStringLiteral("table:table"));
    x.writeAttribute(QStringLiteral("table:name"), QStringLiteral("Лист1"));
    for (const auto &row : table) {
        x.writeStartElement(QStringLiteral("table:table-row"));
        for (const auto &cell : row) {
            x.writeStartElement(QStringLiteral("table:table-cell"));
            // A numeric cell carries its value with 15 significant digits and still shows its
            // formatted text as the paragraph; a text cell is typed as string; an empty cell gets
            // neither a type nor a paragraph.
            if (isNumber(cell.value)) {
                x.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("float"));
                x.writeAttribute(QStringLiteral("office:value"), QString::number(cell.value.toDouble(), 'g', 15));
            } else if (!cell.text.isEmpty()) {
                x.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
            }
            if (!cell.text.isEmpty())
                x.writeTextElement(QStringLiteral("text:p"), cell.text);
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    x.writeEndDocument();
    return out;
}

// The manifest lists only the root document and content.xml, matching the entries that writeOds
// adds.
QByteArray odsManifest()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
                             " <manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
                             " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
                             "</manifest:manifest>\n");
}

bool addZipEntry(QuaZip &zip, const QString &name, const QByteArray &data, bool stored)
{
    QuaZipFile entry(&zip);
    // A stored entry uses method 0 and level 0, so it is not compressed; the others use deflate at
    // the default level.
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION))
        return false;
    const bool ok = entry.write(data) == data.size();
    entry.close();
    // An entry succeeds only when every byte was written and closing it left no zip error.
    return ok && entry.getZipError() == ZIP_OK;
}

bool writeOds(const PreparedReport &report, const QString &path, QString *error)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return fail(error, cannotWrite(path));
    // The mime type comes first and uncompressed, as readers expect.
    const bool ok = addZipEntry(zip, QStringLiteral("mimetype"), QByteArrayLiteral("application/vnd.oasis.opendocument.spreadsheet"), true)
                    && addZipEntry(zip, QStringLiteral("META-INF/manifest.xml"), odsManifest(), false)
                    && addZipEntry(zip, QStringLiteral("content.xml"), odsContent(tableOf(report)), false);
    // The && chain stops at the first failed entry; the archive is closed in every case and its
    // own error is checked as well.
    zip.close();
    return (ok && zip.getZipError() == ZIP_OK) || fail(error, cannotWrite(path));
}

bool writeXls(const PreparedReport &report, const QString &path, QString *error)
{
    // The xlsx library is reached through a shared instance; when it is not loaded, its own error
    // text is returned and nothing is written.
    const XlsxWriterLibrary &xlsx = XlsxWriterLibrary::instance();
    if (!xlsx.isLoaded())
        return fail(error, xlsx.error());
    // The path goes to the library in the local 8-bit file name encoding.
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = xlsx.workbook_new(file.constData());
    if (!book)
        return fail(error, cannotWrite(path));
    lxw_worksheet *sheet = xlsx.workbook_add_worksheet(book, nullptr);
    const Table table = tableOf(report);
    for (size_t r = 0; r < table.size(); ++r)
        for (size_t c = 0; c < table[r].size(); ++c) {
            const TableCell &cell = table[r][c];
            // As in the ODS writer, numbers become numeric cells, non-empty text becomes UTF-8
            // string cells and empty cells are skipped.
            if (isNumber(cell.value))
                xlsx.worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.value.toDouble(), nullptr);
            else if (!cell.text.isEmpty())
                xlsx.worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.text.toUtf8().constData(), nullptr);
        }
    // The workbook is written out on close, so the close result decides success.
    return xlsx.workbook_close(book) == LXW_NO_ERROR || fail(error, cannotWrite(path));
}

} // namespace

// Both this lookup and exportSuffix return an empty string for a value outside the enum.
QString exportFilter(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("Документ PDF (*.pdf)");
    case ExportFormat::Jpeg: return QStringLiteral("Рисунок JPEG (*.jpg)");
    case ExportFormat::Csv: return QStringLiteral("Текст CSV (*.csv)");
    case ExportFormat::Ods: return QStringLiteral("Таблица OpenDocument (*.ods)");
    case ExportFormat::Xls: return QStringLiteral("Книга Excel (*.xlsx)");
    }
    return {};
}

QString exportSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("pdf");
    case ExportFormat::Jpeg: return QStringLiteral("jpg");
    case ExportFormat::Csv: return QStringLiteral("csv");
    case ExportFormat::Ods: return QStringLiteral("ods");
    case ExportFormat::Xls: return QStringLiteral("xlsx");
    }
    return {};
}

bool paintPages(QPagedPaintDevice &device, const PreparedReport &report)
{
    const PreparedPage blank;
    // A paper size below 1 mm on either side is raised to 1 mm, so QPageSize always gets a
    // positive size.
    auto pageSize = [](const PreparedPage &p) { return QPageSize(p.paperMm.expandedTo(QSizeF(1, 1)), QPageSize::Millimeter); };
    const PreparedPage &first = report.pages.empty() ? blank : report.pages.front();
    // The first page's layout is set before the painter begins; with no pages the default blank
    // page's size is used and nothing is drawn.
    device.setPageLayout(QPageLayout(pageSize(first), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Renderer works in millimetres; e.g. a 300 dpi PDF writer gives 300 / 25.4 ≈ 11.81 dots per
    // mm.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // Each later page sets its own size before newPage starts it, so a report with mixed
            // paper sizes keeps them.
            device.setPageSize(pageSize(report.pages[i]));
            device.newPage();
        }
        Renderer::drawPage(painter, report.pages[i], dotsPerMm);
    }
    return painter.end();
}

bool exportReport(const PreparedReport &report, ExportFormat format, const QString &path, QString *error)
{
    switch (format) {
    case ExportFormat::Pdf: return writePdf(report, path, error);
    case ExportFormat::Jpeg: return writeJpeg(report, path, error);
    case ExportFormat::Csv: return writeCsv(report, path, error);
    case ExportFormat::Ods: return writeOds(report, path, error);
    case ExportFormat::Xls: return writeXls(report, path, error);
    }
    // A value outside the enum fails without setting error.
    return false;
}

} // namespace report
