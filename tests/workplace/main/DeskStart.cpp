/*
 * Builds the fixture the desk tests share. SetUp points the program folder, the lock folder and
 * the computer name at a temporary folder through environment variables, copies the template
 * database there as "Zizudivezur.fdb" and starts the fake web service. A test seeds rows with
 * execute, seedStockLine or addUser, each on a connection of its own, then calls start to make the
 * application and the main window that read them. The login and tab helpers drive that window.
 * TearDown drops the window before the application it was made from and clears the web service
 * address.
 */
#include "tests/workplace/main/DeskStart.h"

#include "data/db/PasswordHash.h"
#include "data/net/WebServiceAddress.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/app/DeskApplication.h"
#include "workplace/main/DeskStartUp.h"
#include "workplace/main/UMainForm.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

void DeskStart::SetUp()
{
    // Read once per process: each test case runs in its own.
    qputenv("KVIRON_PROGRAM_DIR", folder.path().toLocal8Bit());
    qputenv("KVIRON_LOCK_DIR", folder.path().toLocal8Bit());
    qputenv("KVIRON_COMPUTER_NAME", "KASSA1");
    dbPath = folder.filePath("Zizudivezur.fdb");
    // The assertion ends the test if the template can't be copied, for example when the file is
    // already there.
    ASSERT_TRUE(QFile::copy(schematest::templatePath(), dbPath));
    // Owner read and write are set on the copy so the program can write to it whatever the
    // template's permissions were.
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(service.listen());
    service.setStatus("/downloads/Zizudivezur/ver.ini", 404);
    net::setWebServiceAddress(service.address());
}

void DeskStart::TearDown()
{
    window.reset();
    application.reset();
    net::setWebServiceAddress({});
}

// Runs one statement on a connection of its own, committed; answers its first value.
static QVariant runOnOwnConnection(const QString &dbPath, const QString &sql)
{
    fb::Attachment db(dbtest::client());
    fb::ConnectOptions options;
    options.database = dbPath;
    options.password = QStringLiteral("zolvquent");
    db.connect(options);
    fb::Transaction tr(db);
    fb::Statement st(db, tr, sql);
    const QVariant value = st.executeScalar();
    st.close();
    // Committing before returning lets the program's own connection, opened later, see the rows.
    tr.commit();
    return value;
}

// Shares one path with scalarOf; the first value is simply dropped.
void DeskStart::execute(const QString &sql) { runOnOwnConnection(dbPath, sql); }

QVariant DeskStart::scalarOf(const QString &sql) { return runOnOwnConnection(dbPath, sql); }

void DeskStart::seedStockLine()
{
    // The document, name and maker rows go in first; the line then refers to each of them by ID
    // 9001.
    execute("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)");
    execute("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (9001, 9001, 'Анальгин')");
    execute("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (9001, 9001, 'Завод')");
    execute("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR, "
            "PRICE_ROZN, FASOVKA, EAN13) values (9001, 9001, 9001, 9001, 10, 10, 100, 1, '4600000000015')");
}

void DeskStart::addUser(int id, const QString &name, const QString &password, const RightFlags &rights)
{
    // Column i is filled from rights[i] for the first kRightCount entries, so this order must
    // follow the order of the Right values. For example, rightsOf({WITH_KKM_PAY}) writes 1 only in
    // the column at that flag's index.
    static const char *const columns[] = {"EN_CHECK_VIEW",  "EN_CHECK_EDIT",  "EN_PRIHOD_VIEW", "EN_PRIHOD_EDIT",   "EN_CONFIG_VIEW",
                                          "EN_CONFIG_EDIT", "EN_RASHOD_VIEW", "EN_RASHOD_EDIT", "EN_INVENTAR_VIEW", "EN_INVENTAR_EDIT",
                                          "EN_NAKLAD_VIEW", "EN_NAKLAD_EDIT", "WITH_KKM_PAY",   "WITHOUT_KKM_PAY"};
    QStringList names{"ID", "NAME_USER", "PASSWORD_USER"};
    // The password is stored as its hash, quoted as an SQL string.
    QStringList values{QString::number(id), '\'' + name + '\'', '\'' + passwordhash::hash(password) + '\''};
    for (int i = 0; i < kRightCount; ++i) {
        names << QString::fromLatin1(columns[i]);
        values << (rights[std::size_t(i)] ? "1" : "0");
    }
    execute(QStringLiteral("insert into TBL_USERS (%1) values (%2)").arg(names.join(", "), values.join(", ")));
}

desk::DeskApplication &DeskStart::startApplication()
{
    // The old window is made from the old application, so it is dropped before that application is
    // replaced.
    window.reset();
    application = std::make_unique<desk::DeskApplication>();
    desk::startApplication(*application);
    return *application;
}

TfrmMain &DeskStart::start()
{
    startApplication();
    window = std::make_unique<TfrmMain>(*application);
    window->settingsForm();
    return *window;
}

void DeskStart::login(const QString &password)
{
    window->edtPassword->setText(password);
    window->btnEnter->click();
}

QStringList DeskStart::visibleTabs() const
{
    QStringList captions;
    // count() includes hidden tabs, so each one is checked and hidden ones are skipped.
    for (int i = 0; i < window->sPageControl1->count(); ++i) {
        if (window->sPageControl1->isTabVisible(i))
            captions << window->sPageControl1->tabText(i);
    }
    return captions;
}

// With no current tab, currentIndex is -1 and the caption is empty.
QString DeskStart::activeTab() const { return window->sPageControl1->tabText(window->sPageControl1->currentIndex()); }

RightFlags rightsOf(std::initializer_list<Right> rights)
{
    // Value-initialised, so every right not listed stays false.
    RightFlags flags{};
    for (const Right right : rights)
        flags[std::size_t(right)] = true;
    return flags;
}
