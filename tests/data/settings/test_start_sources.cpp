#include "data/db/UData.h"
#include "data/settings/SettingsStore.h"
#include "data/settings/StoreConnectionSettings.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/RecordingMessageService.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n";

QByteArray settingsWith(const QString &dbName, const QByteArray &computer = "PC1")
{
    return kDeclaration + "<Davuvezaduz><DBParams_" + computer + "><DBName>" + sys::toWindows1251(dbName) + "</DBName></DBParams_" + computer
           + "></Davuvezaduz>\r\n";
}

QByteArray nestedDeep(int levels) { return kDeclaration + QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels); }

// The states a settings file can be found in.
// OtherComputer: intact, with the database of another computer only (this one renamed).
enum class State {
    Missing,
    Good,
    Damaged,
    Deep,
    Unreadable,
    RootOnly,
    OtherComputer
};

void place(const QString &path, State state, const QString &dbName)
{
    QFile file(path);
    switch (state) {
    case State::Missing: return;
    case State::Unreadable:
        // Reading /proc/self/mem at offset 0 fails with an I/O error, even for root.
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
        return;
    default: break;
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (state == State::Good)
        file.write(settingsWith(dbName));
    else if (state == State::OtherComputer)
        file.write(settingsWith(dbName, "PC0"));
    else if (state == State::Damaged)
        file.write(kDeclaration + "<Davuvezaduz><DBParams_PC1><DBName>");
    else if (state == State::Deep)
        file.write(nestedDeep(60000));
    else
        file.write(kDeclaration + "<Davuvezaduz/>\r\n");
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Where a start takes its settings from, what it reports, what it leaves on
// disk, and whether a database may be made from them: only on a first start, never
// in place of the database this computer's settings name.
TEST(SettingsStart, SourcesOfEveryFileState)
{
    using Source = SettingsFile::Source;
    const struct
    {
        const char *name;
        State xml, bak;
        Source source;
        const char *dbName; // what the settings give, "" for the default
        bool mayCreate;
        const char *problem;
    } cases[] = {
        {"first start", State::Missing, State::Missing, Source::FirstStart, "", true, ""},
        {"intact file", State::Good, State::Missing, Source::File, "/srv/xml.fdb", false, ""},
        {"intact file without a name", State::RootOnly, State::Good, Source::File, "", true, ""},
        {"another computer's section only", State::OtherComputer, State::Missing, Source::File, "", false, ""},
        {"missing, backup of another computer", State::Missing, State::OtherComputer, Source::Backup, "", false, "восстановлены"},
        {"missing, good backup", State::Missing, State::Good, Source::Backup, "/srv/bak.fdb", false, "восстановлены из regparams.bak"},
        {"missing, damaged backup", State::Missing, State::Damaged, Source::Defaults, "", false, "не найден"},
        {"missing, backup without a name", State::Missing, State::RootOnly, Source::Backup, "", false, "восстановлены"},
        {"damaged, good backup", State::Damaged, State::Good, Source::Backup, "/srv/bak.fdb", false, "повреждён"},
        {"damaged, no backup", State::Damaged, State::Missing, Source::Defaults, "", false, "повреждён"},
        {"60,000 levels, no backup", State::Deep, State::Missing, Source::Defaults, "", false, "глубже 64"},
        {"60,000 levels, good backup", State::Deep, State::Good, Source::Backup, "/srv/bak.fdb", false, "глубже 64"},
        {"unreadable, good backup", State::Unreadable, State::Good, Source::Backup, "/srv/bak.fdb", false, "не удаётся прочитать"},
        {"unreadable, no backup", State::Unreadable, State::Missing, Source::Defaults, "", false, "не удаётся прочитать"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString xml = dir.filePath(QStringLiteral("regparams.xml"));
        const QString bak = dir.filePath(QStringLiteral("regparams.bak"));
        place(xml, c.xml, QStringLiteral("/srv/xml.fdb"));
        place(bak, c.bak, QStringLiteral("/srv/bak.fdb"));
        const QByteArray xmlBefore = contentOf(xml), bakBefore = contentOf(bak);

        SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, nullptr});
        StoreConnectionSettings connection(store, dir.path());
        EXPECT_EQ(store.startSource(), c.source) << c.name;
        const QString expectedName = *c.dbName ? QString::fromUtf8(c.dbName) : dir.filePath(QStringLiteral("Zizudivezur.fdb"));
        EXPECT_EQ(connection.connectionParams().dbName, expectedName) << c.name;
        EXPECT_EQ(connection.allowsDatabaseCreation(), c.mayCreate) << c.name;
        if (*c.problem)
            EXPECT_TRUE(store.startProblem().contains(QString::fromUtf8(c.problem))) << c.name << ": " << store.startProblem().toStdString();
        else
            EXPECT_TRUE(store.startProblem().isEmpty()) << c.name << ": " << store.startProblem().toStdString();

        // The backup is never touched; a missing file comes back from a usable backup;
        // a damaged or unreadable one stays as it was.
        EXPECT_EQ(contentOf(bak), bakBefore) << c.name;
        if (c.xml == State::Missing && c.source == Source::Backup) {
            EXPECT_EQ(SettingsDocument::parse(contentOf(xml))->value("DBParams_PC1", "DBName"),
                      SettingsDocument::parse(bakBefore)->value("DBParams_PC1", "DBName"))
                << c.name;
        } else if (c.xml == State::Missing && c.source == Source::Defaults) {
            EXPECT_FALSE(QFileInfo::exists(xml)) << c.name;
        } else if (c.xml != State::Missing) {
            EXPECT_EQ(contentOf(xml), xmlBefore) << c.name;
        }
    }
}

// A file that cannot be read is never replaced, however often the program saves.
TEST(SettingsStart, UnreadableFileIsNeverOverwritten)
{
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("regparams.xml"));
    place(xml, State::Unreadable, {});
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, nullptr});
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(store.SetParam("Params", "A", QString::number(i)));
        EXPECT_TRUE(store.lastError().contains(QStringLiteral("не удаётся прочитать"))) << store.lastError().toStdString();
    }
    EXPECT_EQ(QFileInfo(xml).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("regparams.bak"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("regparams.damaged"))));
}

// The start-up of the data module: lost settings whose database does not open
// make no new database beside the program; the module says so.
TEST(SettingsStart, LostSettingsCreateNoDatabase)
{
    const struct
    {
        const char *name;
        State xml, bak;
    } cases[] = {
        {"damaged, no backup", State::Damaged, State::Missing},
        {"missing, damaged backup", State::Missing, State::Damaged},
        {"60,000 levels", State::Deep, State::Missing},
        {"missing, backup without a name", State::Missing, State::RootOnly},
        {"another computer's section only", State::OtherComputer, State::Missing},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        place(dir.filePath(QStringLiteral("regparams.xml")), c.xml, QStringLiteral("/srv/xml.fdb"));
        place(dir.filePath(QStringLiteral("regparams.bak")), c.bak, QStringLiteral("/srv/bak.fdb"));
        ui::ScopedMessageFake messages;
        SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, nullptr});
        StoreConnectionSettings connection(store, dir.path());
        TmdData data(connection);
        data.DataModuleCreate();
        EXPECT_FALSE(data.isConnected()) << c.name;
        EXPECT_TRUE(data.ConnectionSettingsMissing) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Zizudivezur.fdb")))) << c.name;
    }
}

// A name chosen for a new database may get one at a start, until a database was
// opened there; the mark stays in this computer's file alone.
TEST(SettingsStart, NameMarkedForCreation)
{
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("regparams.xml"));
    place(xml, State::Good, QStringLiteral("/srv/xml.fdb"));
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, nullptr});
    StoreConnectionSettings connection(store, dir.path());
    ASSERT_FALSE(connection.allowsDatabaseCreation());
    EXPECT_TRUE(connection.namesOwnDatabase());

    connection.markCreation(QStringLiteral("/srv/other.fdb"));
    EXPECT_FALSE(connection.allowsDatabaseCreation()) << "marked for another name";
    connection.markCreation(QStringLiteral("/srv/xml.fdb"));
    EXPECT_TRUE(connection.allowsDatabaseCreation());
    EXPECT_TRUE(contentOf(xml).contains("<DBCreate_PC1>"));
    // A later start reads it from the file.
    {
        SettingsStore later({dir.path(), kDeskSettingsRoot, "PC1", {}, nullptr});
        EXPECT_TRUE(StoreConnectionSettings(later, dir.path()).allowsDatabaseCreation());
    }

    connection.databaseOpened(QStringLiteral("/srv/other.fdb"));
    EXPECT_TRUE(connection.allowsDatabaseCreation()) << "another database opened";
    connection.databaseOpened(QStringLiteral("/srv/xml.fdb"));
    EXPECT_FALSE(connection.allowsDatabaseCreation());
    EXPECT_FALSE(contentOf(xml).contains("DBCreate_PC1"));
}
