// Invoice files in the encodings suppliers write, through the import of a folder.
#include "tests/data/invoice/ImportFixture.h"
#include "platform/sys/CodePage.h"

#include <QFile>
#include <QStringEncoder>

using invoicetest::ImportFixture;

namespace {

const QString kBody = QStringLiteral("<Накладная PointID=\"101\"><Заголовок><ID>%1</ID><DATA_DOC>01.02.2026</DATA_DOC>"
                                     "<DISTRIB_NAME>Фармоптторг</DISTRIB_NAME></Заголовок><Строки><Строка><TRADE_NAME_ID>%1</TRADE_NAME_ID>"
                                     "<TRADE_NAME>Йод р-р 5%</TRADE_NAME><ID>%1</ID><QNT>2</QNT></Строка></Строки></Накладная>\r\n");

QByteArray encoded(const char *encoding, const QString &text, bool bom = false)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(text);
}

QString declaration(const char *encoding) { return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n").arg(QString::fromLatin1(encoding)); }

struct EncodingCase
{
    const char *what;
    QByteArray bytes;
    QString failure; // empty: imported
};

TEST_F(ImportFixture, FilesAreReadAsTheirBytesSayAndOthersReportedWithTheirNames)
{
    const auto body = [](int id) { return kBody.arg(900 + id); };
    const QString noEncoding = QStringLiteral("<?xml version=\"1.0\"?>\r\n");
    QByteArray truncatedUtf16 = encoded("UTF-16LE", declaration("UTF-16") + body(9), true);
    truncatedUtf16.chop(40);
    const EncodingCase cases[] = {
        {"Windows-1251 declared", encoded("windows-1251", declaration("windows-1251") + body(1)), {}},
        {"Windows-1251 without a declaration", encoded("windows-1251", body(2)), {}},
        {"Windows-1251 declaring no encoding", encoded("windows-1251", noEncoding + body(3)), {}},
        {"Windows-1251 after a blank line", encoded("windows-1251", "\r\n" + declaration("windows-1251") + body(4)), {}},
        {"UTF-8 with a BOM", encoded("UTF-8", body(5), true), {}},
        {"UTF-8 with a BOM and a declaration", encoded("UTF-8", declaration("UTF-8") + body(6), true), {}},
        {"UTF-8 without a declaration", encoded("UTF-8", body(7), false), {}},
        {"UTF-8 declaring no encoding", encoded("UTF-8", noEncoding + body(8), false), {}},
        {"UTF-16LE with a BOM", encoded("UTF-16LE", declaration("UTF-16") + body(10), true), {}},
        {"UTF-16BE with a BOM, no declaration", encoded("UTF-16BE", body(11), true), {}},
        {"UTF-16LE without a BOM", encoded("UTF-16LE", declaration("UTF-16") + body(12)), {}},
        {"KOI8-R declared", encoded("KOI8-R", declaration("KOI8-R") + body(13)), {}},
        {"UTF-8 declared, Windows-1251 written", encoded("windows-1251", declaration("UTF-8") + body(14)),
         QStringLiteral("текст не соответствует кодировке файла")},
        {"an unknown encoding", encoded("windows-1251", declaration("x-unknown") + body(15)),
         QStringLiteral("кодировка x-unknown не поддерживается (строка 1)")},
        {"UTF-16 cut short", truncatedUtf16, {}},
    };
    int number = 0;
    for (const EncodingCase &c : cases) {
        const QString name = QStringLiteral("nakl_%1.xml").arg(++number, 2, 10, QLatin1Char('0'));
        writeFile(name, c.bytes);
        const invoice::RunResult result = runDesk();
        const bool cutShort = c.bytes == truncatedUtf16;
        const bool imported = c.failure.isEmpty() && !cutShort;
        EXPECT_EQ(result.imported, imported ? 1 : 0) << c.what;
        EXPECT_EQ(QFile::exists(folder.filePath(name)), !imported) << c.what;
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(result.failures.isEmpty()) << c.what << ": " << invoice::failuresText(result.failures).toStdString();
        } else {
            EXPECT_EQ(result.failures, (QList<invoice::ImportFailure>{{name, c.failure}}))
                << c.what << ": " << invoice::failuresText(result.failures).toStdString();
        }
        QFile::remove(folder.filePath(name));
    }
    // Every imported file's Cyrillic text arrived whole.
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC where DISTRIB_NAME = 'Фармоптторг'").toInt(), 12);
    EXPECT_EQ(db.scalar("select count(*) from TBL_TRADE_NAME where TRADE_NAME = 'Йод р-р 5%'").toInt(), 12);
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC_LINES where QNT = 2").toInt(), 12);
}

// Files that are not well-formed are reported with their names and the parser's reason in
// Russian; one that ends early waits, as one still being written.
TEST_F(ImportFixture, BrokenFilesAreReportedInRussian)
{
    const struct
    {
        const char *name;
        const char *text;
        const char *failure; // nullptr: waits unreported
    } cases[] = {
        {"nakl_a.xml", "<r PointID=\"101\"><Заголовок/><Строки/></r><r/>", "лишние данные в конце документа (строка 1)"},
        {"nakl_b.xml", "<r PointID=\"101\">\r\n<Заголовок></Строки></r>", "открывающий тег не совпадает с закрывающим (строка 2)"},
        {"nakl_c.xml", "<r PointID=\"101\"><Заголовок><ID>&x;</ID></Заголовок><Строки/></r>", "сущность «x» не объявлена (строка 1)"},
        {"nakl_d.xml", "<r PointID=\"101\"><Заголовок a=\"1\" a=\"2\"/><Строки/></r>", "атрибут «a» указан повторно (строка 1)"},
        {"nakl_g.xml", "<r PointID=\"101\"><Заголовок><ID>1\x01</ID></Заголовок><Строки/></r>", "неожиданное «управляющий символ» (строка 1)"},
        {"nakl_e.xml", "<r PointID=\"101\"><Заголовок/><Стро", nullptr},
        {"nakl_f.xml", "", nullptr},
    };
    QList<invoice::ImportFailure> expected;
    for (const auto &c : cases) {
        writeFile(QString::fromLatin1(c.name), sys::toWindows1251(QString::fromUtf8(c.text)));
        if (c.failure)
            expected.append({QString::fromLatin1(c.name), QString::fromUtf8(c.failure)});
    }
    const invoice::RunResult result = runDesk();
    EXPECT_EQ(result.imported, 0);
    EXPECT_EQ(result.failures, expected);
    ASSERT_EQ(progress.failureReports.size(), 1);
    EXPECT_EQ(folderFiles().size(), 7);
}

}
