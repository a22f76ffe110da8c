/*
 * Tests the print-queue form. The fixture puts two stock lines in a goods database and adds three
 * queue entries to TBL_NAMES_TO_PRINT, one of them for a stock line that does not exist. The form
 * gets its template names and organisation through links, and bare template names resolve through
 * a faked templates-folder setting that points at a temporary directory holding a copied price-tag
 * template. Tests press the form's buttons, read its in-memory list TblList, capture printed
 * output by exporting the previewed report to PDF, and check shown messages and opened dialogs
 * through recording fakes.
 */
#include "workplace/printlist/UFormListToPrint.h"
#include "tests/platform/report/ReportFixtures.h"
#include "tests/common/TestEnv.h"
#include "tests/data/kartoteka/fixture/KartotekaFixture.h"

#include "data/printlist/PrintTemplatePath.h"
#include "data/reports/TemplateRefusal.h"
#include "data/reports/TemplatesFolder.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"

#include "platform/grid/DataGrid.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A test setting for the templates folder that returns whatever folder the fixture stores in it.
class FolderSetting : public ITemplatesFolderSetting
{
public:
    QString folder;
    QString dirFormsText() const override { return folder; }
};
using ScopedFolder = sys::ScopedFake<TemplatesFolderSlot, FolderSetting>;

// The queue of two stock lines, one with a negative id, and the print list over it.
class ListToPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.tradeName(1, QStringLiteral("Аспирин"));
        db.tradeName(2, QStringLiteral("Бинт"));
        db.fabrName(1, QStringLiteral("Завод А"));
        db.stockLine({5, 1, 1, 1, 3, 3, 0, 40, 150.5, QStringLiteral("S5"), QStringLiteral("4601234567893")});
        db.stockLine({-7, 1, 2, 1, 1, 1, 0, 10, 20});
        for (int id : {5, -7, 999}) // 999: its stock line is gone
            db.exec(QStringLiteral("insert into TBL_NAMES_TO_PRINT (PRIHOD_TOVAR_ID) values (:ID)"), {{QStringLiteral("ID"), id}});
        // The PrintTemplatePath test shows that a folder gives the same joined path with or
        // without a trailing slash.
        folder.folder = dir.path() + QLatin1Char('/');
        // The copy is saved under the name cennik holds at first, so the bare name resolves to
        // this file.
        QFile::copy(reporttest::fixture(QStringLiteral("price_tags.fr3")), dir.filePath(QStringLiteral("cenniki.fr3")));
        form = std::make_unique<TfrmListToPrint>(db.attachment(), tr);
        // The cennik link reads the member on every call, so a test can switch templates after
        // setup. The etiketka link names a file that is not in dir, and the stelag link returns an
        // empty name; the missing-template test relies on both.
        ListToPrintLinks links;
        links.orgName = [] { return QStringLiteral("Аптека «Ромашка»"); };
        links.cennikTemplate = [this] { return cennik; };
        links.etiketkaTemplate = [] { return QStringLiteral("нет такой.fr3"); };
        links.stelagTemplate = [] { return QString(); };
        form->setLinks(links);
        form->FormShow();
    }

    int rowOf(int stockLineId) const
    {
        // Rows are found by their content, not their position. The first row with an empty
        // internal barcode stands for 999, whose stock line is missing, and the trade name picks
        // out 5 and -7.
        for (int r = 0; r < form->TblList.rowCount(); ++r) {
            if (form->TblList.value(r, QStringLiteral("EAN_INTERNAL")).toString().isEmpty() && stockLineId == 999)
                return r;
            if (stockLineId == 5 && form->TblList.value(r, QStringLiteral("TRADE_NAME")) == QStringLiteral("Аспирин"))
                return r;
            if (stockLineId == -7 && form->TblList.value(r, QStringLiteral("TRADE_NAME")) == QStringLiteral("Бинт"))
                return r;
        }
        return -1;
    }
    // Presses "Печатать ценники"; the PDF the preview would print, as text.
    QString printCenniki()
    {
        const QString pdf = dir.filePath(QStringLiteral("cenniki.pdf"));
        // Removing the old PDF ensures the text read back comes from this press and not an earlier
        // one.
        QFile::remove(pdf);
        // The dialog fake runs the export while the preview would be open, in place of showing it.
        dialogs.accept([&](QDialog &) { EXPECT_TRUE(form->frxReport1->exportTo(report::ExportFormat::Pdf, pdf)); });
        form->btnCenniki->click();
        return reporttest::pdfText(pdf);
    }

    kartotekatest::GoodsDatabase db;
    fb::Transaction tr{db.attachment()};
    QTemporaryDir dir;
    ScopedFolder folder;
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    QString cennik = QStringLiteral("cenniki.fr3");
    // Declared last, so it is destroyed before the transaction, fakes and directory it uses.
    std::unique_ptr<TfrmListToPrint> form;
};

} // namespace

TEST_F(ListToPrintTest, ListsTheQueueWithInternalBarcodes)
{
    ASSERT_EQ(form->TblList.rowCount(), 3);
    const int a = rowOf(5), b = rowOf(-7), gone = rowOf(999);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(gone, 0);
    EXPECT_EQ(form->TblList.value(a, QStringLiteral("EAN_INTERNAL")).toString(), QStringLiteral("2000000000053"));
    EXPECT_EQ(form->TblList.value(a, QStringLiteral("EAN_EXTERNAL")).toString(), QStringLiteral("4601234567893"));
    EXPECT_EQ(form->TblList.value(b, QStringLiteral("EAN_INTERNAL")).toString(), QStringLiteral("2100000000074"));
    EXPECT_TRUE(form->TblList.value(b, QStringLiteral("EAN_EXTERNAL")).isNull());
    EXPECT_EQ(form->TblList.value(a, QStringLiteral("FABR_NAME")).toString(), QStringLiteral("Завод А"));
    EXPECT_DOUBLE_EQ(form->TblList.value(a, QStringLiteral("PRICE_ROZN")).toDouble(), 150.5);
    EXPECT_EQ(form->TblList.value(a, QStringLiteral("DISTRIB_NAME")).toString(), QStringLiteral("Поставщик"));
    EXPECT_EQ(form->TblList.value(a, QStringLiteral("DISTRIB_DOC")).toString(), QStringLiteral("Н-101"));
    EXPECT_EQ(form->TblList.value(a, QStringLiteral("DISTRIB_DATA")).toDate(), QDate(2026, 3, 2));
    EXPECT_EQ(form->TblList.value(a, QStringLiteral("SERIES_TOVAR")).toString(), QStringLiteral("S5"));
    // Every row starts with a count of 1, including the row with no stock line.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(form->TblList.value(r, QStringLiteral("QNT")).toInt(), 1);
    // The row with no stock line keeps its place, but every field joined from the stock line is
    // null.
    EXPECT_TRUE(form->TblList.value(gone, QStringLiteral("TRADE_NAME")).isNull());
    EXPECT_TRUE(form->TblList.value(gone, QStringLiteral("PRICE_ROZN")).isNull());
}

TEST_F(ListToPrintTest, CountButtonsAndCopiesPerQuantity)
{
    // Row 0, the current row, is Аспирин, so its three copies are the only print rows; counts of 0
    // and -2 give none.
    form->btnPlus1->click();
    form->btnPlus1->click();
    form->TblList.setValue(rowOf(-7), QStringLiteral("QNT"), 0);
    form->TblList.setValue(rowOf(999), QStringLiteral("QNT"), -2);
    EXPECT_EQ(form->DBGridEh1->currentRow(), 0);
    auto rows = form->TblList.FillPrintTable();
    ASSERT_EQ(rows->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(rows->value(r, QStringLiteral("TRADE_NAME")).toString(), QStringLiteral("Аспирин"));

    // This sequence shows that the count buttons change every row. btnQnt1 sets all three rows to
    // 1, giving three print rows, and one btnMinus1 brings them all to 0. Counts then go below 0
    // with no lower limit, as the -1 shows.
    form->btnQnt1->click();
    EXPECT_EQ(form->TblList.FillPrintTable()->rowCount(), 3);
    form->btnMinus1->click();
    EXPECT_EQ(form->TblList.FillPrintTable()->rowCount(), 0);
    form->btnMinus1->click();
    EXPECT_EQ(form->TblList.value(0, QStringLiteral("QNT")).toInt(), -1);
    form->btnQnt0->click();
    EXPECT_EQ(form->TblList.value(2, QStringLiteral("QNT")).toInt(), 0);
}

TEST_F(ListToPrintTest, PriceTagsToPdfWithCopiesBarcodesAndOrganisation)
{
    form->TblList.setValue(rowOf(5), QStringLiteral("QNT"), 4);
    form->TblList.setValue(rowOf(-7), QStringLiteral("QNT"), 2);
    form->TblList.setValue(rowOf(999), QStringLiteral("QNT"), 0);
    // An edited name in TblList is what gets printed, and the next FormShow reloads the original
    // name.
    form->TblList.setValue(rowOf(5), QStringLiteral("TRADE_NAME"), QStringLiteral("Аспирин Форте"));
    const QString text = printCenniki();
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmPreview")});
    // Counts of 4 and 2 give 4 and 2 tags, and the organisation name appears once per tag, 6 times
    // in all.
    EXPECT_EQ(text.count(QStringLiteral("Аспирин Форте")), 4) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Бинт")), 2);
    EXPECT_EQ(text.count(QStringLiteral("2000000000053")), 4);
    EXPECT_EQ(text.count(QStringLiteral("2100000000074")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Аптека «Ромашка»")), 6);
    // The price 150.5 appears in the output formatted as "150,50 р.".
    EXPECT_TRUE(text.contains(QStringLiteral("150,50 р.")));
    EXPECT_TRUE(messages.shown.isEmpty());

    // Printing keeps the queue; the next opening shows it again with count 1.
    form->FormShow();
    ASSERT_EQ(form->TblList.rowCount(), 3);
    EXPECT_EQ(form->TblList.value(rowOf(5), QStringLiteral("QNT")).toInt(), 1);
    EXPECT_EQ(form->TblList.value(rowOf(5), QStringLiteral("TRADE_NAME")).toString(), QStringLiteral("Аспирин"));

    // A setting with a folder part is used as it is.
    cennik = dir.filePath(QStringLiteral("cenniki.fr3"));
    EXPECT_TRUE(printCenniki().contains(QStringLiteral("Бинт")));
}

TEST_F(ListToPrintTest, MissingTemplateShowsTheMessageAndPrintsNothing)
{
    // The etiketka template is not in dir and the stelag name is empty, and both must give the
    // same single warning.
    for (QToolButton *b : {form->btnEtiketki, form->btnStelag}) {
        messages.shown.clear();
        b->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.first().caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(messages.shown.first().text, PrintTemplateMissingText);
        EXPECT_EQ(messages.shown.first().icon, ui::Icon::Warning);
    }
    // The designer gesture: Ctrl held, right button released.
    messages.shown.clear();
    // designBy stands for the gesture described above. For etiketki it gives the same warning; for
    // cenniki it opens the designer with the print-list dataset registered.
    form->designBy(form->btnEtiketki);
    EXPECT_EQ(messages.shown.size(), 1);
    form->designBy(form->btnCenniki);
    EXPECT_TRUE(dialogs.dialogs.contains(QStringLiteral("frmDesigner")));
    EXPECT_TRUE(form->frxReport1->datasetNames().contains(PrintListDatasetName));
}

// A template that is there but damaged (a NUL byte in it): the message says the
// print was not done, names the file and shows the byte by its code; nothing is
// previewed or designed.
TEST_F(ListToPrintTest, BrokenTemplateIsRefusedWithItsFileAndFault)
{
    cennik = dir.filePath(QStringLiteral("damaged.fr3"));
    ASSERT_TRUE(QFile::copy(reporttest::fixture(QStringLiteral("price_tags_nul.fr3")), cennik));
    // Each press is paired with the opening of its refusal text, for printing and for designing.
    const struct
    {
        std::function<void()> press;
        QString notDone;
    } cases[] = {
        {[this] { form->btnCenniki->click(); }, reports::PrintCancelledText},
        {[this] { form->designBy(form->btnCenniki); }, reports::DesignCancelledText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notDone.toStdString());
        messages.shown.clear();
        c.press();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.first().caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(messages.shown.first().icon, ui::Icon::Warning);
        const QString text = messages.shown.first().text;
        // The expected message is the refusal text, then ". Ошибка в файле отчета ", then the
        // template's full path and a colon.
        EXPECT_TRUE(text.startsWith(c.notDone + QStringLiteral(". Ошибка в файле отчета ") + cennik + ':')) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("U+0000"))) << text.toStdString();
        // Neither the preview nor the designer may open for a refused template.
        EXPECT_TRUE(dialogs.dialogs.isEmpty()) << dialogs.dialogs.join(',').toStdString();
    }
}

TEST_F(ListToPrintTest, ClearEmptiesTheQueue)
{
    // The clear button deletes every queue row in the database, so a reload lists nothing.
    form->btnClearClick();
    EXPECT_EQ(db.database().scalar(QStringLiteral("select count(*) from TBL_NAMES_TO_PRINT")).toInt(), 0);
    form->FormShow();
    EXPECT_EQ(form->TblList.rowCount(), 0);
}

TEST(PrintTemplatePath, BareNamesGoIntoTheTemplatesFolder)
{
    // A bare name is joined to the folder with exactly one slash, whether or not the folder ends
    // in one. A name with a folder part, Unix or Windows style, comes back unchanged.
    EXPECT_EQ(printTemplatePath(QStringLiteral("c.fr3"), QStringLiteral("/opt/forms")), QStringLiteral("/opt/forms/c.fr3"));
    EXPECT_EQ(printTemplatePath(QStringLiteral("c.fr3"), QStringLiteral("/opt/forms/")), QStringLiteral("/opt/forms/c.fr3"));
    EXPECT_EQ(printTemplatePath(QStringLiteral("/x/c.fr3"), QStringLiteral("/opt/forms")), QStringLiteral("/x/c.fr3"));
    EXPECT_EQ(printTemplatePath(QStringLiteral("C:\\F\\c.fr3"), QStringLiteral("/opt")), QStringLiteral("C:\\F\\c.fr3"));
}
