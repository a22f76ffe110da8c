/*
 * Tests the reading of one invoice, as bytes through parseInvoice and as a file through
 * readInvoiceFile, and the converters that turn field text into numbers, dates and query
 * parameters. A read ends in one status: Invoice, NotInvoice, Malformed or Refused. Field lookup
 * ignores case and keeps the first matching child. Windows-1251 and UTF-8 declarations decode to
 * the same text. Files over the size limit are refused without being read. numberOf and dateOf are
 * compared bit for bit with the general readers, StrToFloatAnySep and QDate::fromString with
 * dd.MM.yyyy.
 */
#include "data/invoice/FieldValues.h"
#include "data/invoice/InvoiceDocument.h"
#include "data/text/TextUtils.h"
#include "platform/sys/CodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>

using invoice::ReadResult;

namespace {

// Tests write their XML as QString and encode it here, so non-Latin element names and values
// arrive as single-byte Windows-1251, as suppliers' files do.
QByteArray cp1251(const QString &text) { return sys::toWindows1251(text); }

// The root and the lines container can have any name and case. Each child of the lines container
// is one line whatever its tag, so the empty <b/> still counts and there are two lines. Of
// <Id>1</Id> and <ID>2</ID>, the first one wins.
TEST(InvoiceFile, ReadsFieldsWithoutRegardToCaseFirstChildWinning)
{
    const ReadResult read =
        invoice::parseInvoice(cp1251(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><любой PointID=\"7\"><заголовок><Id>1</Id>"
                                                    "<ID>2</ID><NUM_DOC></NUM_DOC></заголовок><СТРОКИ><a><QNT>1</QNT></a><b/></СТРОКИ></любой>")));
    // ASSERT stops the test here, so the field checks below never touch an empty document.
    ASSERT_EQ(read.status, ReadResult::Status::Invoice);
    EXPECT_EQ(read.document.pointId, QStringLiteral("7"));
    EXPECT_EQ(read.document.header.text(QStringLiteral("id")), QStringLiteral("1"));
    // Present but empty gives empty text; missing gives the default.
    EXPECT_EQ(read.document.header.find(QStringLiteral("NUM_DOC")), QString());
    // DATA_DOC is absent from the header, so the second argument of text comes back as the
    // default.
    EXPECT_EQ(read.document.header.text(QStringLiteral("DATA_DOC"), QStringLiteral("x")), QStringLiteral("x"));
    ASSERT_EQ(read.document.lines.size(), 2);
    EXPECT_EQ(read.document.lines[0].text(QStringLiteral("qnt")), QStringLiteral("1"));
}

TEST(InvoiceFile, DecodesWindows1251AndUtf8Declarations)
{
    // The body holds Cyrillic in an attribute and in text, so a wrong decoding would show in both
    // PointID and DISTRIB_NAME.
    const QString body = QStringLiteral("<r PointID=\"Ц\"><Заголовок><DISTRIB_NAME>Аптека №1</DISTRIB_NAME></Заголовок><Строки/></r>");
    const ReadResult ansi = invoice::parseInvoice(cp1251(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>") + body));
    const ReadResult utf8 = invoice::parseInvoice((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + body).toUtf8());
    // Both reads must give the same document, so only the declared encoding separates the byte
    // inputs.
    for (const ReadResult *read : {&ansi, &utf8}) {
        ASSERT_EQ(read->status, ReadResult::Status::Invoice);
        EXPECT_EQ(read->document.pointId, QStringLiteral("Ц"));
        EXPECT_EQ(read->document.header.text(QStringLiteral("DISTRIB_NAME")), QStringLiteral("Аптека №1"));
    }
}

// Sorts cases into NotInvoice for well-formed XML without a header or lines element, Malformed for
// broken XML, and Refused for DTDs and too deep nesting.
TEST(InvoiceFile, SortsOutWhatIsNoInvoice)
{
    QByteArray deep;
    // 70 nested <e> inside <r> and <Строки> reach depth 72, past the limit of 64 named in the case
    // label.
    for (int i = 0; i < 70; ++i)
        deep += "<e>";
    for (int i = 0; i < 70; ++i)
        deep += "</e>";
    const struct
    {
        const char *what;
        QByteArray bytes;
        ReadResult::Status status;
    } cases[] = {
        {"no lines element", "<r PointID=\"1\"><Заголовок/></r>", ReadResult::Status::NotInvoice},
        {"no header element", "<r PointID=\"1\"><Строки/></r>", ReadResult::Status::NotInvoice},
        {"truncated", "<r PointID=\"1\"><Заголовок><ID>1</ID></Заголовок><Стро", ReadResult::Status::Malformed},
        {"two roots", "<r/><r/>", ReadResult::Status::Malformed},
        {"empty", "", ReadResult::Status::Malformed},
        {"DTD with an entity", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">]><r PointID=\"&a;\"><Заголовок/><Строки/></r>",
         ReadResult::Status::Refused},
        {"DTD alone", "<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r><Заголовок/><Строки/></r>", ReadResult::Status::Refused},
        {"undeclared entity", "<r PointID=\"1\"><Заголовок><ID>&x;</ID></Заголовок><Строки/></r>", ReadResult::Status::Malformed},
        {"nested deeper than 64", "<r><Заголовок/><Строки>" + deep + "</Строки></r>", ReadResult::Status::Refused},
    };
    for (const auto &c : cases) {
        // Every case goes through the same Windows-1251 encoding, so only structure decides the
        // status.
        const ReadResult read = invoice::parseInvoice(cp1251(QString::fromUtf8(c.bytes)));
        EXPECT_EQ(read.status, c.status) << c.what << ": " << read.error.toStdString();
        // A refusal must carry a reason text; other statuses are only checked by status.
        if (c.status == ReadResult::Status::Refused) {
            EXPECT_FALSE(read.error.isEmpty()) << c.what;
        }
    }
}

// The file starts with a valid invoice, and resize pads it with zero bytes to one byte over
// kMaxInvoiceFileSize. The refusal can therefore come only from the size check, before any
// parsing.
TEST(InvoiceFile, RefusesAFileOverFiftyMegabytesUnread)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("nakl_big.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<r PointID=\"1\"><Заголовок/><Строки/></r>");
    ASSERT_TRUE(file.resize(invoice::kMaxInvoiceFileSize + 1));
    file.close();
    const ReadResult read = invoice::readInvoiceFile(file.fileName());
    EXPECT_EQ(read.status, ReadResult::Status::Refused);
    // The reason is the fixed Russian text for the 50 MB limit.
    EXPECT_EQ(read.error, QStringLiteral("файл больше 50 МБ"));
}

// numberOf takes a comma or a dot as the decimal mark and gives 0 for text that is not a number.
// integerOf gives 0 for "1.0" but trims spaces around " 12 ". dateOf reads dd.MM.yyyy and
// yyyy-MM-dd, and gives nullopt for slashes.
TEST(InvoiceFieldValues, NumbersIntegersAndDates)
{
    EXPECT_DOUBLE_EQ(invoice::numberOf(QStringLiteral("2,5")), 2.5);
    EXPECT_DOUBLE_EQ(invoice::numberOf(QStringLiteral("2.5")), 2.5);
    EXPECT_DOUBLE_EQ(invoice::numberOf(QStringLiteral("abc")), 0.0);
    EXPECT_EQ(invoice::integerOf(QStringLiteral("1.0")), 0);
    EXPECT_EQ(invoice::integerOf(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(invoice::dateOf(QStringLiteral("05.03.2026")), QDate(2026, 3, 5));
    EXPECT_EQ(invoice::dateOf(QStringLiteral("2026-03-05")), QDate(2026, 3, 5));
    EXPECT_EQ(invoice::dateOf(QStringLiteral("03/05/2026")), std::nullopt);
    // An empty field becomes a null parameter, so the column is stored as NULL.
    EXPECT_TRUE(invoice::textParam(QString()).isNull());
    EXPECT_TRUE(invoice::dateParam(QString()).isNull());
    // A date the reader cannot parse goes through as its text, leaving the database to accept or
    // reject it.
    EXPECT_EQ(invoice::dateParam(QStringLiteral("32.13.2026")), QVariant(QStringLiteral("32.13.2026")));
}

// Numbers and dates in the forms invoices write them come out as the general reading
// of any form gives them, to the bit.
TEST(InvoiceFieldValues, UsualFormsReadAsTheGeneralReadingDoes)
{
    // The forms cover a trailing separator, leading zeros, many fraction digits and surrounding
    // spaces.
    for (const char *text :
         {"0", "10", "40,10", "40.10", "-3,25", "0.1", "00012,5000", "123456789012345,6789", "9007199254740993", "0,30000000000000004", "5,", " 7,5 "}) {
        // The general reader gets trimmed text, while numberOf gets the raw text, so numberOf must
        // trim for itself.
        const double general = StrToFloatAnySep(QString::fromLatin1(text).trimmed());
        const double read = invoice::numberOf(QString::fromLatin1(text));
        // memcmp compares the bit patterns, which is stricter than EXPECT_DOUBLE_EQ's tolerance of
        // a few units in the last place.
        EXPECT_EQ(std::memcmp(&read, &general, sizeof read), 0) << text << ": " << read << " against " << general;
    }
    for (const char *text : {"01.12.2028", "29.02.2024", "29.02.2025", "31.04.2026", "00.01.2026", "01.13.2026", "01.01.0000", " 05.03.2026 "}) {
        // The expected value is a strict dd.MM.yyyy parse. Invalid days, such as 29.02.2025,
        // 31.04.2026, day 00 or month 13, must make dateOf give nullopt as well.
        const QDate general = QDate::fromString(QString::fromLatin1(text).trimmed(), QStringLiteral("dd.MM.yyyy"));
        EXPECT_EQ(invoice::dateOf(QString::fromLatin1(text)), general.isValid() ? std::optional<QDate>(general) : std::nullopt) << text;
    }
}

}
