// Two workstations' journals on one database, each on its own attachment: a cell
// edited in the lines grid writes that cell alone, so sales and edits made meanwhile
// on the other workstation stay.
#include "platform/grid/DataGrid.h"
#include "tests/common/QStringPrinter.h"
#include "platform/grid/GridView.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "tests/workplace/support/GridKeys.h"
#include "tests/workplace/support/OtherSale.h"
#include "workplace/docs/LinesPanel.h"
#include "workplace/docs/UFormDocs.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace {

class DocsWorkstations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.execute({QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (1, 1, 'Анальгин')"),
                    QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME) values (1, '1', current_date, 'Альфа')"),
                    QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN, "
                                   "SERIES_TOVAR, FASOVKA) values (11, 1, 1, 20, 10, 100, 'S1', 1)")});
        other.connect(db.options());
        a = journal(db.attachment());
        b = journal(other);
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
    }
    std::unique_ptr<TfrmDocs> journal(fb::Attachment &attachment)
    {
        auto docs = std::make_unique<TfrmDocs>(attachment);
        DocsLinks links;
        links.canEditPrihod = [] { return true; };
        links.canEditRashod = [] { return true; };
        docs->setLinks(std::move(links));
        docs->resize(1024, 700);
        docs->show();
        docs->FormShow();
        docs->applyRights(true, true, true, true);
        docs->prihodLines->expand();
        return docs;
    }
    // The list read again, as "Обновить" does.
    static void reread(TfrmDocs &docs) { docs.btnUpdatePrihod->click(); }
    static grid::GridView *lines(TfrmDocs &docs) { return docs.DBGridEhPrihodTovars->view(); }
    // The line's cell typed over and posted, on the active window as a user does it.
    static void type(TfrmDocs &docs, const char *field, const char *text)
    {
        QApplication::setActiveWindow(&docs);
        lines(docs)->setFocus();
        ASSERT_TRUE(gridkeys::typeInto(docs.DBGridEhPrihodTovars, 0, QString::fromLatin1(field), QString::fromLatin1(text))) << field;
    }
    // A receipt of the other workstation on line 11: closed (sold) or still open (reserved).
    void sell(int id, double qnt, bool closed) { othersale::sell(other, id, 11, qnt, 100, closed); }
    QString stored(const char *fields)
    {
        return db.scalar(QStringLiteral("select %1 from TBL_PRIHOD_DOC_LINES where ID = 11").arg(QString::fromLatin1(fields))).toString();
    }
    QString balances() { return stored("QNT_BALANCE || '/' || QNT_RESERVED"); }

    ui::ScopedMessageFake messages;
    dbtest::TestDatabase db = schematest::templateCopy();
    fb::Attachment other{dbtest::client()};
    std::unique_ptr<TfrmDocs> a, b;
};

} // namespace

// The journal was opened before the other workstation sold and held goods of the
// line; whichever cell is then edited, the balances stay the database's.
TEST_F(DocsWorkstations, SaleElsewhereSurvivesAnEditOfAnyCell)
{
    const struct
    {
        const char *field, *typed, *stored;
    } edits[] = {
        {"PRICE_ROZN", "120", "120.00"},
        {"SERIES_TOVAR", "AB12", "AB12"},
        {"QNT", "24", "24.0000"},
        {"FASOVKA", "2", "2"},
        {"EAN13", "4600000000015", "4600000000015"},
    };
    int receipt = 100;
    for (const auto &e : edits) {
        reread(*a);
        ASSERT_EQ(a->SQLPrihodTovars.rowCount(), 1);
        sell(++receipt, 2, true);
        sell(++receipt, 1, false);
        const QString afterSales = balances();
        type(*a, e.field, e.typed);
        EXPECT_EQ(stored(e.field), QString::fromLatin1(e.stored)) << e.field << messages.texts().join('|').toStdString();
        EXPECT_EQ(balances(), afterSales) << e.field;
        // The row shows what the database holds now.
        EXPECT_EQ(a->SQLPrihodTovars.value(0, QStringLiteral("QNT_BALANCE")).toString(), stored("QNT_BALANCE")) << e.field;
    }
    EXPECT_EQ(balances(), QStringLiteral("5.0000/5.0000"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

// A balance typed on one workstation and a price typed on the other, in either
// order, from lists both read before either edit: both edits stay.
TEST_F(DocsWorkstations, EditsOfTwoWorkstationsInEitherOrderBothStay)
{
    for (const bool aFirst : {true, false}) {
        db.execute(QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 10, QNT_RESERVED = 0, PRICE_ROZN = 100 "
                                  "where ID = 11"));
        reread(*a);
        reread(*b);
        TfrmDocs &first = aFirst ? *a : *b;
        TfrmDocs &second = aFirst ? *b : *a;
        type(first, "QNT_BALANCE", "6");
        type(second, "PRICE_ROZN", "150");
        EXPECT_EQ(stored("QNT_BALANCE || '/' || PRICE_ROZN"), QStringLiteral("6.0000/150.00")) << aFirst;
        // The typed balance is written as typed, whatever the screen showed before.
        type(second, "QNT_RESERVED", "3");
        type(first, "SERIES_TOVAR", "X1");
        EXPECT_EQ(stored("QNT_BALANCE || '/' || QNT_RESERVED || '/' || PRICE_ROZN || '/' || SERIES_TOVAR"), QStringLiteral("6.0000/3.0000/150.00/X1"))
            << aFirst;
    }
}

// Tab walks the cell editors along the row: the balance cells passed untouched are
// not written, so the sale made meanwhile stays.
TEST_F(DocsWorkstations, CellsPassedWithoutAnEditWriteNothing)
{
    sell(100, 2, true);
    // The editors Tab opens keep the focus only in the active window.
    a->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(a.get()));
    grid::GridView *view = lines(*a);
    view->setFocus();
    QWidget *editor = gridkeys::openEditor(a->DBGridEhPrihodTovars, 0, QStringLiteral("SERIES_TOVAR"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    gridkeys::type(editor, QStringLiteral("N7"));
    for (const char *next : {"QNT", "QNT_BALANCE", "QNT_RESERVED"}) {
        gridkeys::press(editor, Qt::Key_Tab);
        EXPECT_EQ(a->DBGridEhPrihodTovars->column(view->currentIndex().column()).fieldName, QString::fromLatin1(next));
        editor = view->indexWidget(view->currentIndex());
        ASSERT_NE(editor, nullptr) << next;
    }
    gridkeys::press(editor, Qt::Key_Return);
    EXPECT_EQ(stored("SERIES_TOVAR"), QStringLiteral("N7"));
    EXPECT_EQ(balances(), QStringLiteral("18.0000/0.0000"));
    EXPECT_EQ(stored("QNT"), QStringLiteral("20.0000"));
}
