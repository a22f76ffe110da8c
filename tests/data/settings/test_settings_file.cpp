/*
 * Tests the regparams.xml file that SettingsStore writes and the XML reader helpers. The file is
 * Windows-1251 with a fixed declaration, CRLF line ends and four-space indents, and spaces in
 * names become underscores. Keys match in any case, and each real change first copies the previous
 * file to regparams.bak. Writes merge with what another program wrote, and section removal is
 * exact and first-only. Damaged files are kept and replaced by the backup's values, names that are
 * not XML names are refused, and planted links are not written through. GetXMLValue, isXmlName and
 * parseXmlDocument are checked for first-match lookup, the XML name rule and encoding choice.
 */
#include "tests/common/FileTraps.h"
#include "tests/data/settings/MemoryTable.h"
#include "data/settings/SettingsStore.h"
#include "platform/sys/CodePage.h"
#include "data/settings/XmlTree.h"
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after a
// failed open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Uses no table, so the file alone holds every value, and passes no command-line overrides.
SettingsStore makeStore(const QString &dir, const char *root = kDeskSettingsRoot) { return SettingsStore({dir, QString::fromUtf8(root), "PC1", {}, nullptr}); }

// These are the exact bytes the writer emits, and the tests compare them byte for byte.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>";
}

TEST(SettingsFile, FirstStartMakesARootOnlyFile)
{
    QTemporaryDir dir;
    auto store = makeStore(dir.path());
    EXPECT_TRUE(store.startProblem().isEmpty());
    // A fresh store writes a document with only the self-closing root straight away. No backup is
    // made because there was no earlier file.
    EXPECT_EQ(readFile(dir.path() + "/regparams.xml"), kDeclaration + "\r\n<Davuvezaduz/>\r\n");
    EXPECT_FALSE(QFile::exists(dir.path() + "/regparams.bak"));
}

TEST(SettingsFile, DocumentInWindows1251WithExactDeclaration)
{
    QTemporaryDir dir;
    auto store = makeStore(dir.path());
    // The value holds quotes, "&" and angle brackets. "&", "<" and ">" are escaped, quotes stay
    // literal, and spaces in the key become underscores in the element name.
    ASSERT_TRUE(store.SetParam(QStringLiteral("Params"), QStringLiteral("Наименование организации"), QStringLiteral("ООО \"Аптека\" & <Ко>")));
    const QByteArray bytes = readFile(dir.path() + "/regparams.xml");
    EXPECT_TRUE(bytes.startsWith(kDeclaration + "\r\n<Davuvezaduz>\r\n"));
    EXPECT_TRUE(bytes.contains(sys::toWindows1251(QStringLiteral("<Наименование_организации>ООО \"Аптека\" &amp; &lt;Ко&gt;</Наименование_организации>"))));
}

TEST(SettingsFile, ValuesSurviveTheRoundTrip)
{
    // The values cover outer blanks, CR/LF/tab, characters outside Windows-1251, the CDATA end
    // marker and an empty string. Each must parse back unchanged.
    const QString values[] = {QStringLiteral("  пробелы  "), "a\r\nb\nc\td", QStringLiteral("знак ✓ и №"), "x]]>y", ""};
    QTemporaryDir dir;
    {
        auto store = makeStore(dir.path());
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(store.SetParam("Params", "V" + QString::number(i), values[i]));
    }
    // Parses the file directly rather than through a store, so this checks what is on disk.
    const auto doc = SettingsDocument::parse(readFile(dir.path() + "/regparams.xml"));
    ASSERT_TRUE(doc.has_value());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(doc->value("Params", "V" + QString::number(i)), values[i]) << i;
}

TEST(SettingsFile, KeyWrittenInOtherCaseRenamesTheElement)
{
    QTemporaryDir dir;
    auto store = makeStore(dir.path());
    ASSERT_TRUE(store.SetParam("Check", QStringLiteral("Тип оплаты 1"), "A"));
    EXPECT_TRUE(readFile(dir.path() + "/regparams.xml").contains(sys::toWindows1251(QStringLiteral("<Тип_оплаты_1>A</Тип_оплаты_1>"))));
    // Section and key match in any case. A write spelled differently renames the existing element
    // to the new spelling instead of adding a second one, so the old spelling disappears from the
    // file.
    ASSERT_TRUE(store.SetParam("CHECK", QStringLiteral("ТИП ОПЛАТЫ 1"), "B"));
    const QByteArray bytes = readFile(dir.path() + "/regparams.xml");
    EXPECT_TRUE(bytes.contains(sys::toWindows1251(QStringLiteral("<CHECK>\r\n    <ТИП_ОПЛАТЫ_1>B</ТИП_ОПЛАТЫ_1>"))));
    EXPECT_FALSE(bytes.contains(sys::toWindows1251(QStringLiteral("Тип_оплаты_1"))));
}

TEST(SettingsFile, BackupHoldsThePreviousState)
{
    QTemporaryDir dir;
    auto store = makeStore(dir.path());
    ASSERT_TRUE(store.SetParam("Params", "A", "1"));
    const QByteArray afterFirst = readFile(dir.path() + "/regparams.xml");
    ASSERT_TRUE(store.SetParam("Params", "B", "2"));
    // Before each change the current file is copied to the backup, so the backup equals the state
    // after the previous write. The temporary write file is gone afterwards.
    EXPECT_EQ(readFile(dir.path() + "/regparams.bak"), afterFirst);
    EXPECT_FALSE(QFile::exists(dir.path() + "/regparams.xml.tmp"));
}

// A value the file (and the table) already holds is not written again: no rotation.
TEST(SettingsFile, UnchangedValuesAreNotWrittenAgain)
{
    QTemporaryDir dir;
    MemoryTable table;
    SettingsStore store({dir.path(), QString::fromUtf8(kDeskSettingsRoot), "PC1", {}, &table});
    ASSERT_TRUE(store.SetParam("Params", "A", "1"));
    ASSERT_TRUE(store.SetParam("DBParams_PC1", "DBPassword", "pw"));
    const QByteArray written = readFile(dir.path() + "/regparams.xml");
    const QByteArray backup = readFile(dir.path() + "/regparams.bak");
    // This snapshot shows whether the repeated writes below touch the table at all.
    const auto tableBefore = table.rows;
    // Repeating a value, even a sealed password, rewrites nothing. Comparison is with the held
    // value, not the sealed bytes, so the backup does not rotate.
    ASSERT_TRUE(store.SetParam("Params", "A", "1"));
    ASSERT_TRUE(store.SetParam("DBParams_PC1", "DBPassword", "pw"));
    EXPECT_EQ(readFile(dir.path() + "/regparams.xml"), written);
    EXPECT_EQ(readFile(dir.path() + "/regparams.bak"), backup);
    EXPECT_EQ(table.rows, tableBefore);

    // The table lost the row (or holds another value): both are written again.
    table.rows.remove({"Params", "A"});
    // Once the table lacks the row, the same value goes back to the table and the file is
    // rewritten. The backup then holds what the file held before.
    ASSERT_TRUE(store.SetParam("Params", "A", "1"));
    EXPECT_EQ(table.rows.value({"Params", "A"}), "1");
    EXPECT_EQ(readFile(dir.path() + "/regparams.bak"), written);
    // With the table disconnected, a changed value still reaches the file and reads back.
    table.isConnected = false;
    ASSERT_TRUE(store.SetParam("Params", "A", "2"));
    EXPECT_EQ(store.GetParam("Params", "A", ""), "2");
}

TEST(SettingsFile, WriteKeepsTheOtherProgramsNewerValues)
{
    QTemporaryDir dir;
    // Both stores share one directory under different roots. Each write rereads the file, so the
    // other program's section survives. "Obmen_PC1" and "Обмен_PC1" are distinct sections.
    auto desk = makeStore(dir.path());
    auto sync = makeStore(dir.path(), kSyncSettingsRoot);
    ASSERT_TRUE(desk.SetParam("Obmen_PC1", "A", "desk"));
    ASSERT_TRUE(sync.SetParam(QStringLiteral("Обмен_PC1"), "B", "sync"));
    ASSERT_TRUE(desk.SetParam("Obmen_PC1", "C", "desk"));
    const auto doc = SettingsDocument::parse(readFile(dir.path() + "/regparams.xml"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->value("Obmen_PC1", "A"), "desk");
    EXPECT_EQ(doc->value(QStringLiteral("Обмен_PC1"), "B"), "sync");
    EXPECT_EQ(doc->value("Obmen_PC1", "C"), "desk");
    EXPECT_EQ(doc->rootName(), kDeskSettingsRoot);
}

TEST(SettingsFile, RemoveSectionDropsOnlyTheFirstExactlyNamedOne)
{
    QTemporaryDir dir;
    // The file holds a lowercase "tfrmDocs", two "TfrmDocs" and one name with a "TfrmDocs" prefix.
    // removeSection matches exact case and drops only the first match, unlike the case-blind
    // GetParam and SetParam.
    writeFile(dir.path() + "/regparams.xml", kDeclaration
                                                 + "\r\n<Davuvezaduz><tfrmDocs><A>lower</A></tfrmDocs><TfrmDocs><A>first</A></TfrmDocs>"
                                                   "<TfrmDocs_DBGridEh1><A>grid</A></TfrmDocs_DBGridEh1><TfrmDocs><A>second</A></TfrmDocs>"
                                                   "</Davuvezaduz>");
    auto store = makeStore(dir.path());
    ASSERT_TRUE(store.removeSection("TfrmDocs"));
    const QByteArray bytes = readFile(dir.path() + "/regparams.xml");
    EXPECT_FALSE(bytes.contains("first"));
    // The rewritten file is indented with CRLF and four spaces, though the source had no line
    // breaks.
    EXPECT_TRUE(bytes.contains("<tfrmDocs>\r\n    <A>lower</A>"));
    EXPECT_TRUE(bytes.contains("<TfrmDocs_DBGridEh1>\r\n    <A>grid</A>"));
    EXPECT_TRUE(bytes.contains("<TfrmDocs>\r\n    <A>second</A>"));
    // Removing a section that does not exist still returns true.
    ASSERT_TRUE(store.removeSection("Missing"));

    auto reopened = makeStore(dir.path());
    EXPECT_EQ(reopened.GetParam("tfrmDocs", "A", "?"), "lower");
    EXPECT_EQ(reopened.GetParam("TfrmDocs_DBGridEh1", "A", "?"), "grid");
}

TEST(SettingsFile, RemoveSectionReachesTheFileOtherProgramsWrote)
{
    QTemporaryDir dir;
    auto desk = makeStore(dir.path());
    auto sync = makeStore(dir.path(), kSyncSettingsRoot);
    ASSERT_TRUE(desk.SetParam("TfrmRashodNaklad", "A", "1"));
    ASSERT_TRUE(sync.SetParam("Obmen_PC1", "B", "sync"));
    // Removal rereads the file first, so the section the other program wrote is kept.
    ASSERT_TRUE(desk.removeSection("TfrmRashodNaklad"));
    const auto doc = SettingsDocument::parse(readFile(dir.path() + "/regparams.xml"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_FALSE(doc->value("TfrmRashodNaklad", "A").has_value());
    EXPECT_EQ(doc->value("Obmen_PC1", "B"), "sync");
}

TEST(SettingsFile, OldSyncRootIsReadAndTheNewOneWritten)
{
    QTemporaryDir dir;
    // This root name contains a space, which is not a valid XML name, yet the reader accepts it.
    // The next write stores the root with an underscore and keeps the old values.
    writeFile(dir.path() + "/regparams.xml",
              sys::toWindows1251(kDeclaration
                                 + QStringLiteral("\r\n<Квирон Учет><Обмен_PC1><Выгрузка_остатков>0</Выгрузка_остатков></Обмен_PC1></Квирон Учет>\r\n")));
    auto sync = makeStore(dir.path(), kSyncSettingsRoot);
    EXPECT_TRUE(sync.startProblem().isEmpty());
    EXPECT_EQ(sync.GetParam(QStringLiteral("Обмен_PC1"), QStringLiteral("Выгрузка остатков"), "1"), "0");
    ASSERT_TRUE(sync.SetParam(QStringLiteral("Обмен_PC1"), "X", "1"));
    const QString text = sys::fromWindows1251(readFile(dir.path() + "/regparams.xml"));
    EXPECT_TRUE(text.contains(QStringLiteral("<Квирон_Учет>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Выгрузка_остатков>0</Выгрузка_остатков>")));
}

TEST(SettingsFile, DamagedFileIsReportedKeptAndBackupUsed)
{
    QTemporaryDir dir;
    // The missing "</A>" makes the file unparsable. At start the store reports the damage, takes
    // the backup's values and leaves the damaged bytes in place.
    const QByteArray damaged = kDeclaration + "\r\n<Davuvezaduz><Params><A>1</Params>";
    writeFile(dir.path() + "/regparams.xml", damaged);
    writeFile(dir.path() + "/regparams.bak", kDeclaration + "<Davuvezaduz><Params><A>from bak</A></Params></Davuvezaduz>");
    auto store = makeStore(dir.path());
    EXPECT_TRUE(store.startProblem().startsWith(QStringLiteral("Файл настроек regparams.xml повреждён"))) << store.startProblem().toStdString();
    EXPECT_TRUE(store.startProblem().endsWith(QStringLiteral("Настройки взяты из regparams.bak.")));
    EXPECT_EQ(readFile(dir.path() + "/regparams.xml"), damaged);
    EXPECT_EQ(store.GetParam("Params", "A", "def"), "from bak");

    // The first write moves the damaged bytes to regparams.damaged. It then writes a new file
    // built from the backup's values plus the new one.
    ASSERT_TRUE(store.SetParam("Params", "B", "2"));
    EXPECT_EQ(readFile(dir.path() + "/regparams.damaged"), damaged);
    const auto doc = SettingsDocument::parse(readFile(dir.path() + "/regparams.xml"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->value("Params", "A"), "from bak");
    EXPECT_EQ(doc->value("Params", "B"), "2");
}

TEST(SettingsFile, DamagedFileWithoutBackupStartsEmpty)
{
    QTemporaryDir dir;
    // With no backup, the problem is still reported, reads give defaults, and the file stays as
    // found.
    writeFile(dir.path() + "/regparams.xml", "not xml at all");
    auto store = makeStore(dir.path());
    EXPECT_FALSE(store.startProblem().isEmpty());
    EXPECT_EQ(store.GetParam("Params", "A", "def"), "def");
    EXPECT_EQ(readFile(dir.path() + "/regparams.xml"), "not xml at all");
}

TEST(SettingsFile, UnwritableFolderReportsAndKeepsTheValueInMemory)
{
    QTemporaryDir dir;
    // The folder does not exist, so the write fails and sets lastError. The value is still kept in
    // memory for GetParam.
    auto store = makeStore(dir.path() + "/missing");
    EXPECT_FALSE(store.SetParam("Params", "A", "1"));
    EXPECT_FALSE(store.lastError().isEmpty());
    EXPECT_EQ(store.GetParam("Params", "A", "def"), "1");
}

TEST(SettingsFile, NameThatIsNoXmlNameIsRefused)
{
    QTemporaryDir dir;
    auto store = makeStore(dir.path());
    // "1<bad>" starts with a digit and contains brackets, so it is refused before writing and the
    // file stays parseable.
    EXPECT_FALSE(store.SetParam("Params", "1<bad>", "x"));
    EXPECT_FALSE(store.lastError().isEmpty());
    EXPECT_TRUE(SettingsDocument::parse(readFile(dir.path() + "/regparams.xml")).has_value());
}

// A link planted under the name of a file the store writes aside or locks: the
// link's target stays as it was and the store's files are its own regular files.
TEST(SettingsFile, PlantedLinksAreNeverWrittenThrough)
{
    // Each case plants a link under a name the store uses for a temporary, lock or key-temporary
    // file. The key temporary name carries this process's id, so the planted name matches the one
    // the store will use.
    const struct
    {
        QString planted;
        QString section, key, value;
        QString written; // the file the write makes
    } cases[] = {
        {"regparams.xml.tmp", "Params", "Shop", "A", "regparams.xml"},
        {"regparams.lock", "Params", "Shop", "A", "regparams.lock"},
        {"regparams.key." + QString::number(::getpid()) + ".tmp", "DBParams_PC1", "DBPassword", "secret", "regparams.key"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const testenv::PlantedLink link(dir.filePath(c.planted));
        ASSERT_TRUE(link.planted());
        {
            auto store = makeStore(dir.path());
            // The write must still succeed despite the link and must leave the link's target
            // unchanged. A fresh store must read the value back.
            ASSERT_TRUE(store.SetParam(c.section, c.key, c.value)) << store.lastError().toStdString();
        }
        EXPECT_TRUE(link.targetUntouched()) << c.planted.toStdString();
        EXPECT_TRUE(testenv::isRegularFile(dir.filePath(c.written))) << c.planted.toStdString();
        EXPECT_TRUE(testenv::isRegularFile(dir.filePath("regparams.xml"))) << c.planted.toStdString();
        EXPECT_EQ(makeStore(dir.path()).GetParam(c.section, c.key, "default"), c.value) << c.planted.toStdString();
    }
}

TEST(XmlValue, FirstChildByNameInAnyCase)
{
    const auto doc = settingsxml::parseXmlDocument(
        sys::toWindows1251(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><H><Num>  </Num><NUM>2</NUM><Имя>Аптека</Имя><Empty/></H>")));
    ASSERT_TRUE(doc.has_value());
    QString v;
    // GetXMLValue matches names in any case and takes the first match. Blanks are returned as they
    // are ("  ", not the default), an empty element gives "", and only a missing element gives the
    // default.
    GetXMLValue(*doc, "num", v, "def");
    EXPECT_EQ(v, "  ");
    GetXMLValue(*doc, QStringLiteral("имя"), v, "def");
    EXPECT_EQ(v, QStringLiteral("Аптека"));
    GetXMLValue(*doc, "Empty", v, "def");
    EXPECT_EQ(v, "");
    GetXMLValue(*doc, "Missing", v, "def");
    EXPECT_EQ(v, "def");
    const auto utf8 = settingsxml::parseXmlDocument(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><H><A>Ж</A></H>").toUtf8());
    ASSERT_TRUE(utf8.has_value());
    GetXMLValue(*utf8, "a", v, "def");
    EXPECT_EQ(v, QStringLiteral("Ж"));
}

// Element names as XML 1.0 takes them: a letter or "_" first, then letters, digits,
// "_", "." and "-" (letters and digits of any script, beyond the BMP too).
TEST(XmlValue, ElementNamesAreThoseOfXml)
{
    // The reference expression is checked against isXmlName across the list. "𝐀" is a letter
    // beyond the BMP and passes, "²" counts as a digit after the first character, and a lone high
    // surrogate, "№" or an emoji fails.
    const QRegularExpression reference(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.\\-]*$"), QRegularExpression::UseUnicodePropertiesOption);
    const QString names[] = {QStringLiteral("Params"),
                             QStringLiteral("DBParams_KASSA1"),
                             QStringLiteral("Пароль_пользователя_прокси-сервера"),
                             QStringLiteral("_a.b-c9"),
                             QStringLiteral("Ёлка²"),
                             QStringLiteral("𝐀x"),
                             QStringLiteral(""),
                             QStringLiteral("1abc"),
                             QStringLiteral("-a"),
                             QStringLiteral(".a"),
                             QStringLiteral("a b"),
                             QStringLiteral("a<b>"),
                             QStringLiteral("№5"),
                             QStringLiteral("x😀"),
                             QString(QChar(0xD835)) + QStringLiteral("x")};
    for (const QString &name : names)
        EXPECT_EQ(settingsxml::isXmlName(name), reference.match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(settingsxml::isXmlName(QStringLiteral("Ёлка²")));
    EXPECT_FALSE(settingsxml::isXmlName(QStringLiteral("1abc")));
}

// The declaration names the encoding; blanks may come before it.
TEST(XmlValue, DeclarationChoosesTheEncodingAndIsSkipped)
{
    struct Case
    {
        const char *label;
        QByteArray bytes;
        const char *value;
    };
    // Without a declaration, bytes are read as Windows-1251. The two UTF-8 bytes of "Ж" then
    // become the two characters "Р–", as the last case expects.
    const QByteArray cyrillic = sys::toWindows1251(QStringLiteral("<H><A>Ж</A></H>"));
    const QByteArray utf8 = QStringLiteral("<H><A>Ж</A></H>").toUtf8();
    const Case cases[] = {
        {"windows-1251", "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n" + cyrillic, "Ж"},
        {"utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8, "Ж"},
        {"blanks before", " \r\n\t<?xml version=\"1.0\" encoding=\"utf-8\"?>" + utf8, "Ж"},
        {"no declaration", cyrillic, "Ж"},
        {"no declaration, utf-8 bytes", utf8, "Р–"},
    };
    for (const Case &c : cases) {
        const auto doc = settingsxml::parseXmlDocument(c.bytes);
        ASSERT_TRUE(doc.has_value()) << c.label;
        QString v;
        GetXMLValue(*doc, "a", v, "def");
        EXPECT_EQ(v, QString::fromUtf8(c.value)) << c.label;
    }
    // "<?xml" whose first ">" lacks its "?" is no declaration: the reader refuses it.
    EXPECT_FALSE(settingsxml::parseXmlDocument("<?xml version=\"1.0\"><H/>").has_value());
}
