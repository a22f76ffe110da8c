/*
 * Tests the report's windows and printing: a named printer, the preview dialog and the embedded
 * preview, the designer, and the program's default hooks. The fixture routes error reports into a
 * list and sends modal dialogs through a runner that records each dialog's object name. File
 * dialogs are accepted with saveAnswer as the chosen file, or rejected when it is empty. TearDown
 * resets both hooks and the current printer set, so later tests start from the defaults.
 */
#include "tests/platform/report/ReportFixtures.h"
#include "platform/report/DesignerDialog.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/Printers.h"
#include "platform/report/Report.h"
#include "platform/report/ReportWindows.h"
#include "platform/report/UiHooks.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

struct ReportUi : ::testing::Test
{
    QTemporaryDir dir;
    Report report;
    QStringList errors;
    QString saveAnswer;
    QStringList dialogs;
    void SetUp() override
    {
        // These are process-wide hooks, so they must be set before any report call that may show a
        // dialog or report an error.
        setErrorReporter([this](const QString &t) { errors << t; });
        // No dialog actually runs modally: any dialog that is not a file dialog is accepted at
        // once.
        setDialogRunner([this](QDialog &d) {
            dialogs << d.objectName();
            if (auto *file = qobject_cast<QFileDialog *>(&d)) {
                if (saveAnswer.isEmpty())
                    return int(QDialog::Rejected);
                file->selectFile(saveAnswer);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(report.loadFromFile(fixture(QStringLiteral("all_objects.fr3"))));
        report.setDataset(QStringLiteral("Товары в чеке"), receiptLines());
        offerReceiptVariables(report);
    }
    void TearDown() override
    {
        setErrorReporter({});
        setDialogRunner({});
        Printers::setCurrent(nullptr);
    }
};

} // namespace

TEST_F(ReportUi, PrintsOnANamedPrinterWithoutDialog)
{
    // Maps printer names to PDF files, so printing on "Касса" writes out.
    auto printers = std::make_shared<PdfFilePrinters>();
    const QString out = dir.filePath(QStringLiteral("kassa.pdf"));
    printers->add(QStringLiteral("Касса"), out);
    Printers::setCurrent(printers);
    report.setPrinterName(QStringLiteral("Касса"));
    // Printing on a named printer must not open any dialog, so the recorded list stays empty.
    ASSERT_TRUE(report::print(report, false)) << report.lastError().toStdString();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_TRUE(pdfText(out).contains(QStringLiteral("146,55")));

    // An unknown printer fails, and the error names it.
    report.setPrinterName(QStringLiteral("Нет такого"));
    EXPECT_FALSE(report::print(report, false));
    EXPECT_TRUE(report.lastError().contains(QStringLiteral("Нет такого")));

    // A printer that cannot take the job is a failure, not a success.
    printers->add(QStringLiteral("Сломан"), dir.filePath(QStringLiteral("нет/папки/out.pdf")));
    report.setPrinterName(QStringLiteral("Сломан"));
    EXPECT_FALSE(report::print(report, false));
    EXPECT_TRUE(report.lastError().contains(QStringLiteral("Сломан")));
}

TEST_F(ReportUi, PreviewShowsPagesAndExports)
{
    ASSERT_TRUE(report.prepare());
    PreviewDialog preview(report);
    // One prepared page gives one page count and one label named previewPage1.
    EXPECT_EQ(preview.preview()->pageCount(), 1);
    EXPECT_NE(preview.findChild<QLabel *>(QStringLiteral("previewPage1")), nullptr);
    saveAnswer = dir.filePath(QStringLiteral("preview.ods"));
    // The export action asks for a file through dlgExport, and the runner answers with saveAnswer.
    preview.findChild<QAction *>(QStringLiteral("actExportOds"))->trigger();
    EXPECT_TRUE(dialogs.contains(QStringLiteral("dlgExport")));
    EXPECT_TRUE(QString::fromUtf8(zipEntry(saveAnswer, QStringLiteral("content.xml"))).contains(QStringLiteral("Аспирин")));

    // The modal preview prepares anew and runs through the dialog runner.
    dialogs.clear();
    // showPreview prepares again and runs frmPreview through the runner.
    EXPECT_TRUE(report::showPreview(report));
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("frmPreview")});
}

TEST_F(ReportUi, EmbeddedPreviewFollowsTheReport)
{
    PreviewWidget widget;
    // The widget follows the report: 0 pages before prepare, 1 after it, and 0 after clear and a
    // new prepare.
    widget.setReport(&report);
    EXPECT_EQ(widget.pageCount(), 0);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(widget.pageCount(), 1);
    report.clear();
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(widget.pageCount(), 0);
}

TEST_F(ReportUi, DesignerAddsMovesDeletesAndSaves)
{
    DesignerDialog designer(report);
    auto *tree = designer.findChild<QTreeWidget *>(QStringLiteral("treeObjects"));
    ASSERT_NE(tree, nullptr);
    // Select the master band, add a text into it, move it, save.
    const auto found = tree->findItems(QStringLiteral("MasterData1"), Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree->setCurrentItem(found.first());
    // The new text object becomes the current node, with Arial as its font.
    designer.addObject(ObjectKind::Text);
    Node *memo = designer.currentNode();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->className(), QStringLiteral("TfrxMemoView"));
    EXPECT_EQ(memo->attr(QStringLiteral("Font.Name")), QStringLiteral("Arial"));
    const QString name = memo->name();
    designer.moveCurrent(10, 5);
    auto *props = designer.findChild<QTableWidget *>(QStringLiteral("tblProperties"));
    // Editing the Text cell of the properties table writes through to the node before saving.
    for (int r = 0; r < props->rowCount(); ++r)
        if (props->item(r, 0)->text() == QLatin1String("Text"))
            props->item(r, 1)->setText(QStringLiteral("[Фармацевт]!"));
    const QString path = dir.filePath(QStringLiteral("designed.fr3"));
    ASSERT_TRUE(designer.saveAs(path));

    // A separate Report loads the saved file to check what was actually written.
    Report again;
    ASSERT_TRUE(again.loadFromFile(path));
    const Node *saved = again.reportTemplate().root().findByName(name);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->number(QStringLiteral("Left")), 10);
    EXPECT_EQ(saved->number(QStringLiteral("Top")), 5);
    EXPECT_EQ(saved->attr(QStringLiteral("Text")), QStringLiteral("[Фармацевт]!"));

    // Deleting removes the node from the report's own template, not only from the tree.
    designer.deleteCurrent();
    EXPECT_EQ(report.reportTemplate().root().findByName(name), nullptr);
}

TEST_F(ReportUi, DesignerOfAnEmptyReportStartsWithDefaultsAndShowsNoSecret)
{
    // After clear, the designer starts with one default page.
    report.clear();
    DesignerDialog designer(report);
    ASSERT_EQ(report.reportTemplate().pages().size(), 1u);
    EXPECT_EQ(report.reportTemplate().pages().front()->attr(QStringLiteral("PaperSize")), QStringLiteral("9"));
    auto *vars = designer.findChild<QListWidget *>(QStringLiteral("lstVariables"));
    ASSERT_NE(vars, nullptr);
    EXPECT_FALSE(vars->findItems(QStringLiteral("DBPassword"), Qt::MatchContains).isEmpty());
    // The secret's name is listed, but its value must not appear in any widget's text or in the
    // variable list.
    for (QWidget *w : designer.findChildren<QWidget *>())
        EXPECT_FALSE(w->property("text").toString().contains(QStringLiteral("s3cretPW")));
    EXPECT_TRUE(vars->findItems(QStringLiteral("s3cretPW"), Qt::MatchContains).isEmpty());
    // Save without a file name asks for one.
    saveAnswer = dir.filePath(QStringLiteral("new.fr3"));
    // A save with no file name opens a file dialog, and the runner picks saveAnswer.
    EXPECT_TRUE(designer.save());
    EXPECT_TRUE(QFile::exists(saveAnswer));
}

TEST(ReportUiDefaults, GoThroughTheProgramsDialogRunnerAndMessageService)
{
    // The scoped fakes stand in for the program's dialog runner and message service for this test
    // only; the ReportUi hooks are not set here.
    ui::ScopedDialogFake dialogs;
    ui::ScopedMessageFake messages;
    Report report;
    ASSERT_TRUE(report.loadFromFile(fixture(QStringLiteral("Отчеты регистратора_Продажи по кассирам.fr3"))));
    // No connection for the template's query: the error box, no preview.
    EXPECT_FALSE(report::showPreview(report));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.shown[0].icon, ui::Icon::Error);
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    report.clear();
    EXPECT_TRUE(report::showPreview(report));
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmPreview")});
}
