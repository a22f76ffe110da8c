// Invoice files the import refuses with their names, and files that leave the folder
// only as the files that were read.
#include "tests/data/invoice/ImportFixture.h"
#include "data/invoice/ImportSteps.h"
#include "platform/sys/CodePage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

using invoicetest::ImportFixture;
using invoicetest::invoiceFile;

namespace {

// Builds one invoice line whose id fills both TRADE_NAME_ID and ID, since arg(id) replaces every
// %1 before tradeName and qnt fill %2 and %3; line(9011, "2") gives TRADE_NAME_ID 9011, ID 9011
// and QNT 2.
QString line(int id, const QString &qnt, const QString &tradeName = QStringLiteral("Анальгин"))
{
    return QStringLiteral("<TRADE_NAME_ID>%1</TRADE_NAME_ID><TRADE_NAME>%2</TRADE_NAME><ID>%1</ID><QNT>%3</QNT>").arg(id).arg(tradeName, qnt);
}

// Declares UTF-8 and encodes the text as UTF-8, so the file can carry characters that no
// single-byte code page holds.
QByteArray utf8Invoice(const QString &header, const QStringList &lines)
{
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Накладная PointID=\"101\"><Заголовок>") + header + QStringLiteral("</Заголовок><Строки>");
    for (const QString &one : lines)
        text += QStringLiteral("<Строка>") + one + QStringLiteral("</Строка>");
    return (text + QStringLiteral("</Строки></Накладная>")).toUtf8();
}

// A root with `count` attributes.
QByteArray manyAttributes(int count)
{
    // Attributes a0, a1, … each get the value 1 after PointID, so manyAttributes(255) gives the
    // root 256 attributes, the most the import accepts, while 60000 is refused.
    QByteArray root = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><r PointID=\"101\"";
    for (int i = 0; i < count; ++i)
        root += " a" + QByteArray::number(i) + "=\"1\"";
    return root
           + "><\xC7\xE0\xE3\xEE\xEB\xEE\xE2\xEE\xEA><ID>931</ID><DATA_DOC>01.02.2026</DATA_DOC></\xC7\xE0\xE3\xEE\xEB\xEE\xE2\xEE\xEA>"
             "<\xD1\xF2\xF0\xEE\xEA\xE8/></r>";
}

// The number fills both ID and DISTRIB_NUM: kHeader.arg(901) gives document 901 numbered Р-901.
const QString kHeader = QStringLiteral("<ID>%1</ID><DATA_DOC>01.02.2026</DATA_DOC><DISTRIB_NUM>Р-%1</DISTRIB_NUM>");

// Each file is refused with its name and where its fault is; it stays, and nothing of it
// is stored. The refusal comes before any time is spent on what lies beyond a bound.
TEST_F(ImportFixture, RefusedValuesAndHostileFilesNameTheFileAndStay)
{
    // Each case pairs a file with the exact error expected for it; an empty error means the file
    // must be imported and removed.
    const struct
    {
        const char *name;
        QByteArray bytes;
        // Compared whole against the failure recorded under the file's name.
        QString error; // empty: imported
    } cases[] = {
        {"nakl_negative.xml", invoiceFile("101", kHeader.arg(901), {line(9011, "2"), line(9012, "-3")}),
         QStringLiteral("строка накладной 2: количество QNT «-3» меньше нуля")},
        {"nakl_negative_comma.xml", invoiceFile("101", kHeader.arg(902), {line(9021, " -0,5 ")}),
         QStringLiteral("строка накладной 1: количество QNT «-0,5» меньше нуля")},
        {"nakl_zero.xml", invoiceFile("101", kHeader.arg(903), {line(9031, "0"), line(9032, "-0")}), {}},
        {"nakl_greek.xml", utf8Invoice(kHeader.arg(904), {line(9041, "1", QStringLiteral("Интерферон α-2b"))}),
         QStringLiteral("строка накладной 1, поле TRADE_NAME: знак «α» (U+03B1) не входит в кодировку Windows-1251 "
                        "и не может быть сохранён")},
        {"nakl_reference.xml", invoiceFile("101", kHeader.arg(905) + QStringLiteral("<DISTRIB_NAME>Фарм&#8482;&#x2713;</DISTRIB_NAME>"), {}),
         QStringLiteral("заголовок, поле DISTRIB_NAME: знак «✓» (U+2713) не входит в кодировку Windows-1251 "
                        "и не может быть сохранён")},
        {"nakl_emoji.xml", utf8Invoice(kHeader.arg(906), {line(9061, "1", QStringLiteral("Бинт 😀"))}),
         QStringLiteral("строка накладной 1, поле TRADE_NAME: знак «😀» (U+1F600) не входит в кодировку Windows-1251 "
                        "и не может быть сохранён")},
        {"nakl_windows1251.xml", utf8Invoice(kHeader.arg(907), {line(9071, "1", QStringLiteral("Йод №1 «5%» — 10мл ±1 ™"))}), {}},
        {"nakl_attributes.xml", manyAttributes(60000), QStringLiteral("у элемента больше 256 атрибутов (строка 1)")},
        {"nakl_attributes_256.xml", manyAttributes(255).replace("931", "932"), {}},
        {"nakl_long_token.xml", invoiceFile("101", kHeader.arg(908) + QStringLiteral("<DISTRIB_NAME>%1</DISTRIB_NAME>").arg(QString(1100000, u'ф')), {}),
         QStringLiteral("тег или текст длиннее 1048576 знаков (строка 2)")},
    };
    for (const auto &c : cases)
        writeFile(QString::fromLatin1(c.name), c.bytes);
    // The whole run must finish within 10 seconds, so the 60000 attributes and the
    // 1100000-character token have to be refused at their bounds rather than read through.
    QElapsedTimer timer;
    timer.start();
    const invoice::RunResult result = runDesk();
    EXPECT_LT(timer.elapsed(), 10000);

    QStringList kept;
    int imported = 0;
    // A file must stay in the folder exactly when a failure is expected for it, and the expected
    // error must match the recorded one.
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        QString error;
        for (const invoice::ImportFailure &failure : result.failures)
            if (failure.fileName == name)
                error = failure.error;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(QFile::exists(folder.filePath(name)), !c.error.isEmpty()) << c.name;
        if (c.error.isEmpty())
            ++imported;
    }
    EXPECT_EQ(result.imported, imported);
    EXPECT_EQ(result.failures.size(), qsizetype(std::size(cases)) - imported);
    // Only the refused documents are listed; 903, 907 and 932 are imported and checked below.
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC where ID in (901, 902, 904, 905, 906, 908, 931)").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC_LINES where ID in (9011, 9012, 9021, 9041, 9061)").toInt(), 0);
    // Both "0" and "-0" pass the negative check and are stored as a quantity of 0.
    EXPECT_EQ(db.rows("select ID, cast(QNT as integer) from TBL_PRIHOD_DOC_LINES where ID in (9031, 9032) order by ID"),
              (QList<QVariantList>{{9031, 0}, {9032, 0}}));
    EXPECT_EQ(db.scalar("select TRADE_NAME from TBL_TRADE_NAME where SERVER_ID = 9071").toString(), QStringLiteral("Йод №1 «5%» — 10мл ±1 ™"));
    // manyAttributes(255) with 931 replaced by 932 keeps its id apart from the refused
    // 60000-attribute file, so this count shows that the 256-attribute root was imported.
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC where ID = 932").toInt(), 1);

    // The failures as the box shows them, with the files' names.
    ASSERT_EQ(progress.failureReports.size(), 1);
    EXPECT_TRUE(
        invoice::failuresText(progress.failureReports[0]).contains(QStringLiteral("nakl_negative.xml: строка накладной 2: количество QNT «-3» меньше нуля")));
}

// What the hook puts under the name of the file being imported, at a step before the
// file leaves the folder.
struct Replacement
{
    // The hook acts only at this step.
    invoice::ImportStep step = invoice::ImportStep::Committed;
    QString path;
    QByteArray bytes;
    bool inPlace = false; // written again into the same file, not a new file renamed over it
    // Set on the first action, so the hook fires at most once per armed replacement.
    bool done = false;
} replacement;

// At the armed step, while the file still exists, the hook replaces its contents once: in place by
// truncating and rewriting, otherwise through QSaveFile, which writes a separate file and puts it
// over the name on commit.
void replaceBeforeRemoval(invoice::ImportStep step)
{
    if (step != replacement.step || replacement.done || !QFile::exists(replacement.path))
        return;
    replacement.done = true;
    if (replacement.inPlace) {
        QFile file(replacement.path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(replacement.bytes);
    } else {
        QSaveFile file(replacement.path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(replacement.bytes);
            file.commit();
        }
    }
}

// Another file written under the name while the first was imported (or found in the
// closed period) stays for the next run, which imports it.
TEST_F(ImportFixture, AFileReplacedDuringTheImportStaysForTheNextRun)
{
    const struct
    {
        const char *what;
        QString firstHeader;
        invoice::ImportStep step;
        bool inPlace;
        bool firstStored;
    } cases[] = {
        {"a new file renamed over it", kHeader.arg(911), invoice::ImportStep::Committed, false, true},
        {"the same file written again", kHeader.arg(912), invoice::ImportStep::Committed, true, true},
        {"a closed-period file replaced", QStringLiteral("<ID>913</ID><DATA_DOC>01.01.2000</DATA_DOC>"), invoice::ImportStep::Removing, false, false},
    };
    int second = 920;
    for (const auto &c : cases) {
        ++second;
        const QString path = folder.filePath(QStringLiteral("nakl_replaced.xml"));
        writeFile(QStringLiteral("nakl_replaced.xml"), invoiceFile("101", c.firstHeader, {line(second * 10, "1")}));
        // The whole struct is reassigned with done false, so each case arms the hook afresh.
        replacement = {c.step, path, invoiceFile("101", kHeader.arg(second), {line(second * 10 + 1, "7"), line(second * 10 + 2, "8")}), c.inPlace, false};
        // The hook is installed only around the first run, so the second run reads the file as it
        // was left.
        invoice::setImportStepHook(&replaceBeforeRemoval);
        const invoice::RunResult first = runDesk();
        invoice::setImportStepHook(nullptr);
        EXPECT_TRUE(replacement.done) << c.what;
        EXPECT_TRUE(first.failures.isEmpty()) << c.what;
        EXPECT_EQ(first.imported, c.firstStored ? 1 : 0) << c.what;
        EXPECT_EQ(first.closedDeleted, 0) << c.what;
        ASSERT_TRUE(QFile::exists(path)) << c.what;
        // The first file's single line is stored only in the cases where its import completed.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC_LINES where ID = %1").arg(second * 10)).toInt(), c.firstStored ? 1 : 0)
            << c.what;

        // The file now there is read and imported whole, then removed.
        const invoice::RunResult next = runDesk();
        // The replaced file is not reported as a failure and is imported by the next run.
        EXPECT_EQ(next.imported, 1) << c.what;
        EXPECT_FALSE(QFile::exists(path)) << c.what;
        // Both lines of the replacement are stored under its own document id.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = %1").arg(second)).toInt(), 2) << c.what;
    }
}

}
