/*
 * Checks that password settings never reach the table, regparams.xml or regparams.bak in the
 * clear, and that they still read back. The store seals them with a "kvsb1:" prefix, and the key
 * file beside the settings gets mode 0600. A sealed value can be read from the table or, with the
 * table disconnected, from the file, including by a store with the other root. Old plain values
 * are still read and are sealed on the next write. A blank value or one sealed under another key
 * gives the default. StoreConnectionSettings and StoreProxySettings read their fields from the
 * same store, with defaults and command-line overrides.
 */
#include "tests/data/settings/MemoryTable.h"
#include "data/settings/SettingsStore.h"
#include "data/settings/StoreConnectionSettings.h"
#include "platform/sys/CodePage.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// A file that cannot be opened yields an empty array, so a missing backup adds nothing to the
// concatenated check.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kProxySection = QStringLiteral("Internet_PC1");
// The proxy password key contains spaces. It is shared with the proxy-config test, so both go
// through the same sealed path.
const QString kProxyKey = QStringLiteral("Пароль пользователя прокси-сервера");
}

TEST(ProtectedSettings, PasswordsNeverStoredInTheClear)
{
    const struct
    {
        QString section, key, secret;
    } cases[] = {
        {"DBParams_PC1", "DBPassword", QStringLiteral("тайна-masterkey")},
        {kProxySection, kProxyKey, QStringLiteral("прокси-secret")},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        MemoryTable table;
        SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, &table});
        ASSERT_TRUE(store.SetParam(c.section, c.key, c.secret));
        // The row is looked up under storedName(key), not the raw key. With value_or(""), a
        // missing row fails the prefix check instead of throwing.
        const QString stored = table.rows.value({c.section, SettingsStore::storedName(c.key)}).value_or("");
        EXPECT_TRUE(stored.startsWith("kvsb1:")) << stored.toStdString();
        EXPECT_FALSE(stored.contains(c.secret));
        // Joining the file and its backup checks both at once. The secret must appear in neither
        // its Windows-1251 nor its UTF-8 bytes.
        const QByteArray file = readFile(dir.path() + "/regparams.xml") + readFile(dir.path() + "/regparams.bak");
        EXPECT_FALSE(file.contains(sys::toWindows1251(c.secret)));
        EXPECT_FALSE(file.contains(c.secret.toUtf8()));
        EXPECT_EQ(store.GetParam(c.section, c.key, "def"), c.secret);
        // With the table disconnected, GetParam must unseal the copy held in the file.
        table.isConnected = false;
        EXPECT_EQ(store.GetParam(c.section, c.key, "def"), c.secret);
        // The other program, on the same installation, reads it too.
        SettingsStore other({dir.path(), kSyncSettingsRoot, "PC1", {}, nullptr});
        EXPECT_EQ(other.GetParam(c.section, c.key, "def"), c.secret);
        struct stat st
        {};
        // The key file must exist after the first sealed write, and its permission bits, masked
        // with 0777, must be exactly owner read and write.
        ASSERT_EQ(::stat(QFile::encodeName(dir.path() + "/regparams.key").constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600);
    }
}

TEST(ProtectedSettings, OldPlainValueReadThenProtected)
{
    QTemporaryDir dir;
    {
        QFile f(dir.path() + "/regparams.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?><Davuvezaduz><DBParams_PC1><DBPassword>plainold</DBPassword></DBParams_PC1></Davuvezaduz>");
    }
    MemoryTable table;
    // The table starts disconnected, so the first read can only come from the plain value in the
    // file.
    table.isConnected = false;
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, &table});
    EXPECT_EQ(store.GetParam("DBParams_PC1", "DBPassword", "def"), "plainold");
    table.isConnected = true;
    // Once the table is connected, its plain row wins over the file.
    table.rows[{"DBParams_PC1", "DBPassword"}] = "plaintable";
    EXPECT_EQ(store.GetParam("DBParams_PC1", "DBPassword", "def"), "plaintable");

    // Rewriting the same plain value seals it in both the file and the table row, and it still
    // reads back unchanged.
    ASSERT_TRUE(store.SetParam("DBParams_PC1", "DBPassword", "plainold"));
    EXPECT_FALSE(readFile(dir.path() + "/regparams.xml").contains("plainold"));
    EXPECT_TRUE(table.rows.value({"DBParams_PC1", "DBPassword"}).value_or("").startsWith("kvsb1:"));
    EXPECT_EQ(store.GetParam("DBParams_PC1", "DBPassword", "def"), "plainold");
}

// A blank password in the document falls to the default, as any blank value.
TEST(ProtectedSettings, BlankProtectedValueGivesTheDefault)
{
    QTemporaryDir dir;
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, nullptr});
    ASSERT_TRUE(store.SetParam("DBParams_PC1", "DBPassword", "  "));
    EXPECT_EQ(store.GetParam("DBParams_PC1", "DBPassword", "def"), "def");
}

TEST(ProtectedSettings, ValueSealedByAnotherKeyFallsThrough)
{
    // Each directory gets its own key file. Copying only the XML leaves store b unable to unseal,
    // so it returns the default.
    QTemporaryDir first, second;
    SettingsStore a({first.path(), kDeskSettingsRoot, "PC1", {}, nullptr});
    ASSERT_TRUE(a.SetParam("DBParams_PC1", "DBPassword", "one"));
    QFile::copy(first.path() + "/regparams.xml", second.path() + "/regparams.xml");
    SettingsStore b({second.path(), kDeskSettingsRoot, "PC1", {}, nullptr});
    EXPECT_EQ(b.GetParam("DBParams_PC1", "DBPassword", "def"), "def");
}

TEST(ProtectedSettings, OtherSettingsStayPlain)
{
    QTemporaryDir dir;
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, nullptr});
    ASSERT_TRUE(store.SetParam("DBParams_PC1", "DBUser", "SYSDBA"));
    // DBUser is not a password, so it is written as literal element text.
    EXPECT_TRUE(readFile(dir.path() + "/regparams.xml").contains("<DBUser>SYSDBA</DBUser>"));
}

TEST(StoreConnectionSettings, FiveSettingsWithDefaultsAndCommandLine)
{
    QTemporaryDir dir;
    // The fourth field holds command-line overrides. "DBUser=CASHIER" takes the place of the
    // stored or default user, while the database name and client library fall back to their
    // defaults.
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {"DBUser=CASHIER"}, nullptr});
    ASSERT_TRUE(store.SetParam("DBParams_PC1", "DBPassword", "pw"));
    ASSERT_TRUE(store.SetParam("DBParams_PC1", "DBCharset", "UTF8"));
    StoreConnectionSettings settings(store, dir.path());
    const ConnectionParams p = settings.connectionParams();
    EXPECT_EQ(p.dbName, dir.path() + "/Zizudivezur.fdb");
    EXPECT_EQ(p.user, "CASHIER");
    EXPECT_EQ(p.password, "pw");
    EXPECT_EQ(p.charset, "UTF8");
    EXPECT_EQ(p.clientLibrary, "gds32.dll");
}

TEST(StoreProxySettings, ProxyFieldsFromTheStore)
{
    QTemporaryDir dir;
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, nullptr});
    StoreProxySettings proxy(store);
    // With nothing stored, the proxy is off and the port defaults to "3128".
    EXPECT_FALSE(proxy.proxyConfig().useProxy);
    EXPECT_EQ(proxy.proxyConfig().port, "3128");
    ASSERT_TRUE(store.SetParam(kProxySection, QStringLiteral("Использовать прокси-сервер"), "1"));
    ASSERT_TRUE(store.SetParam(kProxySection, QStringLiteral("Адрес прокси-сервера"), "proxy.local"));
    ASSERT_TRUE(store.SetParam(kProxySection, kProxyKey, "pw"));
    // proxyConfig reads the store on each call, so values set after StoreProxySettings was built
    // are seen.
    const net::ProxyConfig c = proxy.proxyConfig();
    EXPECT_TRUE(c.useProxy);
    EXPECT_EQ(c.host, "proxy.local");
    EXPECT_EQ(c.password, "pw");
}
