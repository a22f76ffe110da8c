/*
 * Tests the reports page form against a real test database and a temporary templates folder. Each
 * test starts from a fixture that fakes the templates-folder setting, fills a `V_SALES` table,
 * copies one fixture template under three names and shows the form with links that supply the
 * connection. The tests click titles, refresh, export and send mouse gestures through the form's
 * own members. They then check the listed titles, the preview's page count, the exported text and
 * what the message and dialog fakes recorded.
 */
#include "workplace/reportspage/ReportsPageList.h"
#include "workplace/reportspage/UFormOtch.h"
#include "tests/platform/report/ReportFixtures.h"
#include "tests/support/dbtest/TestDatabase.h"

#include "data/reports/TemplatesFolder.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/Printers.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns `folder` exactly as stored, so a test can change it after setup and the next refresh
// reads the new value.
class FolderSetting : public ITemplatesFolderSetting
{
public:
    QString folder;
    QString dirFormsText() const override { return folder; }
};
using ScopedFolder = sys::ScopedFake<TemplatesFolderSlot, FolderSetting>;

// Both the fixture file every copy is made from and the first copy's name; the page is expected to
// show it by the part after the underscore, without the extension.
const QString kSalesTemplate = QStringLiteral("Отчеты регистратора_Продажи по кассирам.fr3");
// Put into the connection the templates use; the tests then check that it appears in no exported
// output.
const QString kPassword = QStringLiteral("s3cretPW");

// The page over a templates folder with two page templates and a print-menu one,
// and a database the templates query through their own connection.
class ReportsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One row is enough: the preview and exports are expected to show this name and the amount
        // formatted as "1500,50".
        db.execute({QStringLiteral("create table V_SALES (NAME_USER varchar(50), SUMMA numeric(15, 2))"),
                    QStringLiteral("insert into V_SALES values ('Петрова', 1500.5)")});
        copy(kSalesTemplate);
        copy(QStringLiteral("Отчеты регистратора_Второй.fr3"));
        copy(QStringLiteral("КвиронУчет_Товары_Картотека_Остатки.fr3"));
        // Set with a trailing separator here; one test drops the separator to check that the
        // listing still finds the files.
        folder.folder = dir.path() + QLatin1Char('/');
        OtchLinks links;
        fb::ConnectOptions connection = db.options();
        connection.password = kPassword; // the embedded engine does not check it
        // The lambda captures the connection by value, so the links stay valid after `SetUp`
        // returns.
        links.connection = [connection] { return connection; };
        links.clientLibrary = [] { return QStringLiteral("gds32.dll"); };
        form.setLinks(links);
        form.resize(900, 600);
        form.show();
        // Called after `show()` so the list is filled before any test body runs.
        form.FormShow();
    }
    // All three names get the same sales template content. `ASSERT_TRUE` in a void helper only
    // leaves the helper, so a failed copy is reported but `SetUp` goes on.
    void copy(const QString &name) { ASSERT_TRUE(QFile::copy(reporttest::fixture(kSalesTemplate), dir.filePath(name))); }
    // Sorted so the comparisons do not depend on the order the form lists templates in.
    QStringList listed() const
    {
        QStringList titles;
        for (int i = 0; i < form.lbOtch->count(); ++i)
            titles << form.lbOtch->item(i)->text();
        titles.sort();
        return titles;
    }

    dbtest::TestDatabase db;
    QTemporaryDir dir;
    ScopedFolder folder;
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    TfrmOtch form;
};

} // namespace

TEST_F(ReportsPageTest, ListsOnlyThePageTemplatesUnderTheirTitles)
{
    // Expected titles are in sorted order to match `listed()`.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Второй"), QStringLiteral("Продажи по кассирам")}));
    ASSERT_NE(form.lbOtch->currentItem(), nullptr);
    EXPECT_EQ(form.frxPreview1->pageCount(), 0); // selecting by the listing loads nothing
    // The same folder without the trailing separator must still list the same two templates after
    // a refresh.
    folder.folder = dir.path();
    form.btnRefreshClick();
    EXPECT_EQ(listed().size(), 2);
}

TEST_F(ReportsPageTest, PreviewAndPdfThroughTheTemplatesOwnConnectionWithoutThePassword)
{
    // The click handler takes the title, not a row, and loads that template into the preview.
    form.lbOtchClick(QStringLiteral("Продажи по кассирам"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.lblSelected->text(), QStringLiteral("Продажи по кассирам"));
    EXPECT_GE(form.frxPreview1->pageCount(), 1);
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(form.frxReport1->exportTo(report::ExportFormat::Pdf, pdf));
    const QString text = reporttest::pdfText(pdf);
    // The report prints the database path after "База: ", which shows it ran through the
    // connection from the links.
    EXPECT_TRUE(text.contains(QStringLiteral("База: ") + db.path())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Петрова")));
    EXPECT_TRUE(text.contains(QStringLiteral("1500,50")));
    EXPECT_FALSE(text.contains(kPassword));
    // The same output path is reused for each format and removed after the check, so a stale file
    // cannot satisfy the next one.
    for (const report::ExportFormat format : {report::ExportFormat::Csv, report::ExportFormat::Ods}) {
        const QString out = dir.filePath(QStringLiteral("page.out"));
        ASSERT_TRUE(form.frxReport1->exportTo(format, out));
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(kPassword.toLatin1()));
        file.close();
        QFile::remove(out);
    }

    // The refreshed list keeps the title; the preview keeps its report.
    form.lbOtch->setCurrentRow(form.lbOtch->row(form.lbOtch->findItems(QStringLiteral("Второй"), Qt::MatchExactly).first()));
    // Moving away and back makes the chosen title the current item right before the refresh, which
    // must restore it.
    form.lbOtch->setCurrentRow(form.lbOtch->row(form.lbOtch->findItems(QStringLiteral("Продажи по кассирам"), Qt::MatchExactly).first()));
    form.btnRefreshClick();
    EXPECT_EQ(form.lbOtch->currentItem()->text(), QStringLiteral("Продажи по кассирам"));
    EXPECT_GE(form.frxPreview1->pageCount(), 1);

    // The designer gesture over the refresh panel: Ctrl held, right button released.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::NoButton, Qt::ControlModifier);
    // A Ctrl plus right-button release on the refresh panel is expected to open only the designer
    // dialog, recorded by its name.
    QApplication::sendEvent(form.pnlRefresh, &release);
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmDesigner")});
}

TEST_F(ReportsPageTest, RemovedTemplateGivesAnEmptyPreview)
{
    form.lbOtchClick(QStringLiteral("Второй"));
    EXPECT_GE(form.frxPreview1->pageCount(), 1);
    // The file goes away while its title is still listed; clicking it again must empty the preview
    // rather than keep the old pages.
    QFile::remove(dir.filePath(QStringLiteral("Отчеты регистратора_Второй.fr3")));
    form.lbOtchClick(QStringLiteral("Второй"));
    EXPECT_EQ(form.frxPreview1->pageCount(), 0);
}

// A template that cannot be loaded says why, and the preview stays empty.
TEST_F(ReportsPageTest, TemplateThatCannotBeLoadedSaysWhy)
{
    // Twenty thousand nested elements, to trip a depth limit in the template loader.
    const QByteArray deep = QByteArray("<?xml version=\"1.0\"?><TfrxReport>") + QByteArray("<a>").repeated(20000) + QByteArray("</a>").repeated(20000)
                            + QByteArray("</TfrxReport>");
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"too deep", deep},
        {"cut short", QByteArray("<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage")},
        {"not a report", QByteArray("<?xml version=\"1.0\"?><Other/>")},
    };
    // Each case overwrites the second template in place, so its title stays listed.
    const QString path = dir.filePath(QStringLiteral("Отчеты регистратора_Второй.fr3"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Loading the good template first gives the preview pages, so an empty preview afterwards
        // shows the failed load cleared it.
        form.lbOtchClick(QStringLiteral("Продажи по кассирам"));
        ASSERT_GE(form.frxPreview1->pageCount(), 1);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        // Cleared so exactly one error is counted for this case.
        messages.shown.clear();
        form.lbOtchClick(QStringLiteral("Второй"));
        EXPECT_EQ(form.frxPreview1->pageCount(), 0);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.first().icon, ui::Icon::Error);
        EXPECT_TRUE(messages.shown.first().text.startsWith(QStringLiteral("Ошибка в файле отчета ") + path)) << messages.shown.first().text.toStdString();
    }
}

// "Печатать" without the printer says so.
TEST_F(ReportsPageTest, PrintWithoutAPrinterSaysSo)
{
    // Printers that write PDF files stand in for the system ones, so the test runs without a real
    // print queue.
    report::Printers::setCurrent(std::make_shared<report::PdfFilePrinters>());
    form.lbOtchClick(QStringLiteral("Продажи по кассирам"));
    ASSERT_TRUE(messages.shown.isEmpty());
    form.btnPrint->click();
    // Reset before the assertions, because a failing `ASSERT` would return and leave the printers
    // set for later tests.
    report::Printers::setCurrent(nullptr);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first().caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(messages.shown.first().text.startsWith(QStringLiteral("Принтер"))) << messages.shown.first().text.toStdString();
    // No printer named and no default one: said so, not as a printer with an empty name.
    EXPECT_EQ(messages.shown.first().text, QStringLiteral("Принтер не выбран, и принтер по умолчанию не найден")) << messages.shown.first().text.toStdString();
}
