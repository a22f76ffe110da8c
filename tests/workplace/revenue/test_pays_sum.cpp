/*
 * Tests the screen that sums revenue by payments over a seeded month of data. The user combo, the
 * two date edits and the by-date and by-payment-type check boxes rebuild the SQLPays query and
 * show or hide grid columns to match. The report component renders the current rows through a
 * template to PDF. Each test gets a fresh copy of the template database seeded by seedMonth, with
 * the message and dialog fakes in scope and a window whose FormShow has already run.
 */
#include "tests/data/revenue/RevenueSeed.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/revenue/UFormPaysSum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PaysSum : public ::testing::Test
{
protected:
    // The database is seeded before the window is built on its attachment, so the first query the
    // window runs already sees the month's data.
    void SetUp() override
    {
        revenuetest::seedMonth(db);
        window = std::make_unique<TfrmPaysSum>(db.attachment());
        window->FormShow();
    }
    // Maps the field name to its grid column index and asks the grid whether that column is
    // visible.
    bool columnShown(const char *field) { return window->DBGridEh1->isColumnVisible(window->DBGridEh1->columnOfField(QString::fromLatin1(field))); }
    // Reads the cell as text, so sums are compared in their formatted form, such as "945.00".
    QString value(int row, const char *field) { return window->SQLPays.value(row, QString::fromLatin1(field)).toString(); }

    // The fakes and the database are declared before the window, so the window is destroyed first
    // and the fakes are still in place for anything it shows while closing.
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    dbtest::TestDatabase db = schematest::templateCopy();
    std::unique_ptr<TfrmPaysSum> window;
};

TEST_F(PaysSum, ControlsChooseTheBreakdownAndTheColumns)
{
    EXPECT_EQ(window->edtSelUser->itemText(0), "<Все пользователи>");
    // One all-users entry plus two seeded users.
    EXPECT_EQ(window->edtSelUser->count(), 3);
    EXPECT_EQ(window->edtFrom->date(), QDate::currentDate());
    // Only the end date changes nothing until another control does.
    window->edtTo->setDate(QDate(2026, 3, 5));
    EXPECT_EQ(window->SQLPays.rowCount(), 0);
    window->edtFrom->setDate(QDate(2026, 3, 1));
    // With no breakdown box ticked, there is one row per user.
    ASSERT_EQ(window->SQLPays.rowCount(), 2); // by user
    EXPECT_EQ(value(0, "NAME_USER"), "Администратор");
    EXPECT_TRUE(columnShown("NAME_USER"));
    EXPECT_FALSE(columnShown("DT"));
    EXPECT_FALSE(columnShown("NAME_PAY"));

    // Ticking both breakdowns shows the date and payment-type columns and splits the two user rows
    // into four.
    window->cbByDate->click();
    window->cbByTypePay->click();
    EXPECT_TRUE(columnShown("DT"));
    EXPECT_TRUE(columnShown("NAME_PAY"));
    ASSERT_EQ(window->SQLPays.rowCount(), 4);
    EXPECT_EQ(value(3, "END_SUM"), "945.00");

    // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
    // test emits it by hand.
    window->edtSelUser->setCurrentIndex(2);
    emit window->edtSelUser->activated(2);
    // Once a single user is chosen, the user column is hidden and only that user's rows remain.
    EXPECT_FALSE(columnShown("NAME_USER"));
    ASSERT_EQ(window->SQLPays.rowCount(), 2); // the cashier's two days
    EXPECT_EQ(value(0, "FULL_SUMM"), "90.00");
}

// "Выручка" and the two period variables reach a template; the PDF reads back.
TEST_F(PaysSum, RenderedToPdf)
{
    // The end date is set before the start date because, as the previous test shows, only a change
    // of the start date requeries.
    window->edtTo->setDate(QDate(2026, 3, 5));
    window->edtFrom->setDate(QDate(2026, 3, 1));
    QTemporaryDir dir;
    const QString templatePath = dir.filePath("revenue.fr3");
    QFile file(templatePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The template prints a title holding the two period variables and, for each row of the
    // "Выручка" dataset, NAME_USER and FULL_SUMM with two decimals.
    file.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Top="10" Height="24" Width="718">
      <TfrxMemoView Name="mTitle" Left="0" Top="0" Width="700" Height="20" Text="Выручка с [Начало периода] по [Конец периода]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Top="60" Height="20" Width="718" DataSetName="Выручка">
      <TfrxMemoView Name="mUser" Left="0" Top="0" Width="300" Height="20" Text="[Выручка.&quot;NAME_USER&quot;]"/>
      <TfrxMemoView Name="mSum" Left="300" Top="0" Width="120" Height="20" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2f" Text="[Выручка.&quot;FULL_SUMM&quot;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)");
    file.close();
    ASSERT_TRUE(window->frxReport1->loadFromFile(templatePath));
    const QString pdf = dir.filePath("revenue.pdf");
    ASSERT_TRUE(window->frxReport1->exportTo(report::ExportFormat::Pdf, pdf)) << window->frxReport1->lastError().toStdString();
    QProcess text;
    // pdftotext with -layout writes the PDF's text to standard output ("-"), and the test reads it
    // back from there.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("01.03.2026")) << out.toStdString();
    EXPECT_TRUE(out.contains("Администратор")) << out.toStdString();
    // The sums are expected with a comma as the decimal separator, matching the locale the smoke
    // test checks.
    EXPECT_TRUE(out.contains("230,00")) << out.toStdString();
    EXPECT_TRUE(out.contains("135,00")) << out.toStdString();
}

}
