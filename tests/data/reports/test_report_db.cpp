/*
 * Checks that the reports-page template reaches a database through the program's connection,
 * prints its rows into a PDF, and keeps the password out of both the printed text and the error
 * text. It covers an embedded test database and a probed server. printSalesReport holds the shared
 * path: load the template fixture, offer a lambda that returns the connection, set the connection
 * opener, export to PDF, and read the PDF back as text. A further test checks that snapshotRows
 * copies an open statement's rows into a dataset.
 */
#include "data/reports/ReportDbSource.h"
#include "tests/platform/report/ReportFixtures.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"
#include "tests/support/dbtest/LoopbackServer.h"
#include "tests/support/dbtest/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both the embedded and the server test run this table and its two rows in order; numeric(15, 2)
// makes the larger sum print as 1500,50 in the report.
const QStringList kSales{
    QStringLiteral("create table V_SALES (NAME_USER varchar(50), SUMMA numeric(15, 2))"),
    QStringLiteral("insert into V_SALES values ('Петрова', 1500.5)"),
    QStringLiteral("insert into V_SALES values ('Андреева', 99.9)"),
};

// Prepares the reports-page template against the connection; the PDF's text.
QString printSalesReport(const fb::ConnectOptions &connection, const QString &pdf)
{
    report::Report r;
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros return from the enclosing
    // function, which only compiles in void functions; after a failed load the export still runs
    // and its error reaches the output.
    EXPECT_TRUE(r.loadFromFile(reporttest::fixture(QStringLiteral("Отчеты регистратора_Продажи по кассирам.fr3"))));
    // The lambda captures the options by value, so the callable owns its own copy for as long as
    // the report keeps it.
    reports::offerConnectionVariables(r, [connection] { return connection; });
    r.setConnectionOpener(reports::databaseConnectionOpener(QStringLiteral("gds32.dll")));
    EXPECT_TRUE(r.exportTo(report::ExportFormat::Pdf, pdf)) << r.lastError().toStdString();
    return reporttest::pdfText(pdf);
}

} // namespace

TEST(ReportDbSource, TemplateConnectsWithTheProgramsConnectionVariables)
{
    dbtest::TestDatabase db;
    db.execute(kSales);
    fb::ConnectOptions connection = db.options();
    connection.password = QStringLiteral("s3cretPW"); // the embedded engine does not check it
    const QString text = printSalesReport(connection, db.folder() + QStringLiteral("/sales.pdf"));
    // The template's DatabaseName is the [DBName] variable, so finding this path after the label
    // shows that the offered connection was the one opened.
    EXPECT_TRUE(text.contains(QStringLiteral("База: ") + db.path())) << text.toStdString();
    // The second inserted row must print before the first; the check compares their positions in
    // the extracted text.
    EXPECT_LT(text.indexOf(QStringLiteral("Андреева")), text.indexOf(QStringLiteral("Петрова")));
    EXPECT_TRUE(text.contains(QStringLiteral("1500,50")));
    EXPECT_FALSE(text.contains(QStringLiteral("s3cretPW")));
}

TEST(ReportDbSource, TemplateReachesTheServerWithThePassword)
{
    const auto server = dbtest::LoopbackServer::probe();
    DBTEST_REQUIRE_SERVER(server);
    dbtest::ServerDatabase db(server);
    // Each statement runs and commits in its own transaction, so the table and rows are committed
    // before the report reads them through the connection it opens itself.
    for (const QString &sql : kSales) {
        fb::Transaction tr(db.attachment());
        fb::Statement(db.attachment(), tr, sql, fb::Statement::Parameters::None).execute();
        tr.commit();
    }
    QTemporaryDir dir;
    const QString text = printSalesReport(db.options(), dir.filePath(QStringLiteral("sales.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("База: ") + db.serverName())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Петрова")));
    // The server's real password must appear nowhere in the printed text.
    EXPECT_FALSE(text.contains(server.password));

    fb::ConnectOptions wrong = db.options();
    wrong.password = QStringLiteral("wrong");
    report::Report r;
    ASSERT_TRUE(r.loadFromFile(reporttest::fixture(QStringLiteral("Отчеты регистратора_Продажи по кассирам.fr3"))));
    reports::offerConnectionVariables(r, [wrong] { return wrong; });
    r.setConnectionOpener(reports::databaseConnectionOpener(QStringLiteral("gds32.dll")));
    // With a wrong password prepare fails, and its error must be non-empty yet must not echo the
    // password given.
    EXPECT_FALSE(r.prepare());
    EXPECT_FALSE(r.lastError().isEmpty());
    EXPECT_FALSE(r.lastError().contains(QStringLiteral("wrong")));
}

TEST(ReportDbSource, SnapshotKeepsTheRowsForTheReport)
{
    dbtest::TestDatabase db;
    db.execute(kSales);
    fb::Transaction tr(db.attachment());
    fb::Statement select(db.attachment(), tr, QStringLiteral("select NAME_USER, SUMMA from V_SALES order by SUMMA"));
    // Rows are copied out of the open statement. Field names keep the select's upper case, lookups
    // by name ignore case, and numeric(15, 2) comes back as a Double.
    const report::DatasetPtr rows = reports::snapshotRows(select);
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->fieldNames(), (QStringList{QStringLiteral("NAME_USER"), QStringLiteral("SUMMA")}));
    EXPECT_EQ(rows->value(0, QStringLiteral("name_user")).toString(), QStringLiteral("Андреева"));
    EXPECT_EQ(rows->value(1, QStringLiteral("SUMMA")).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(rows->value(1, QStringLiteral("SUMMA")).toDouble(), 1500.5);
}

// A template that names the password where the engine repeats it (here in the
// file name) still shows its error without the secret.
TEST(ReportDbSource, ConnectionErrorNeverShowsThePassword)
{
    QTemporaryDir dir;
    QFile source(reporttest::fixture(QStringLiteral("Отчеты регистратора_Продажи по кассирам.fr3")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    // Appends the password variable to the database name, so the engine's error, which repeats the
    // file name it failed to open, would carry the password unless the report removes it.
    text.replace("DatabaseName=\"[DBName]\"", "DatabaseName=\"[DBName].[DBPassword]\"");
    const QString path = dir.filePath(QStringLiteral("report.fr3"));
    QFile target(path);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(text);
    target.close();

    fb::ConnectOptions connection;
    // No such file exists in the temporary folder, so the connection must fail.
    connection.database = dir.filePath(QStringLiteral("missing"));
    connection.user = QStringLiteral("SYSDBA");
    connection.password = QStringLiteral("Пароль-7q");
    report::Report r;
    ASSERT_TRUE(r.loadFromFile(path));
    reports::offerConnectionVariables(r, [connection] { return connection; });
    r.setConnectionOpener(reports::databaseConnectionOpener(QStringLiteral("gds32.dll")));
    EXPECT_FALSE(r.prepare());
    // The engine's text names the file it could not open, less the secret.
    EXPECT_TRUE(r.lastError().contains(dir.filePath(QStringLiteral("missing.")))) << r.lastError().toStdString();
    EXPECT_FALSE(r.lastError().contains(QStringLiteral("Пароль-7q"))) << r.lastError().toStdString();
}
