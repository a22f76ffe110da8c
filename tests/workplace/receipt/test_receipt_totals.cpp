#include "tests/workplace/receipt/ReceiptFixture.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

#include <QToolButton>
#include <functional>

using namespace receipttest;

namespace {

// The totals the receipt row carries while it is open.
struct RowTotals
{
    double sum = 0;
    int positions = 0;
    double percent = 0;
    double discount = 0;
    bool operator==(const RowTotals &) const = default;
};

void PrintTo(const RowTotals &t, std::ostream *os)
{
    *os << "{sum " << t.sum << ", positions " << t.positions << ", percent " << t.percent << ", discount " << t.discount << "}";
}

class ReceiptTotalsOnRow : public ReceiptScreen
{
protected:
    void SetUp() override
    {
        ReceiptScreen::SetUp();
        addDiscountRule(10);
        addStock({1001, "Анальгин", 100, 10});
        addStock({1002, "Аспирин", 50, 10});
    }
    RowTotals rowTotals()
    {
        const QList<QVariantList> rows = db.rows(QStringLiteral("select SUM_CHECK, POSITIONS_IN_CHECK, PROC_DISCOUNT_CHECK, SUM_DISCOUNT_CHECK "
                                                                "from TBL_CHECK where ID = %1")
                                                     .arg(check->Tag));
        if (rows.size() != 1)
            return {-1, -1, -1, -1};
        const QVariantList &r = rows.first();
        return {r[0].toDouble(), r[1].toInt(), r[2].toDouble(), r[3].toDouble()};
    }
    // The totals as the screen holds them, the percent as it is written.
    RowTotals screenTotals()
    {
        const ReceiptTotals &t = check->totals();
        return {toRoubles(t.beforeDiscount), t.positions, check->DiscountPercent, toRoubles(t.discount())};
    }
    qint64 rowVersion() { return scalar(QStringLiteral("select RDB$RECORD_VERSION from TBL_CHECK where ID = %1").arg(check->Tag)).toLongLong(); }
    void setQuantity(int stockLineId, const QString &text)
    {
        auto *model = check->DBGridEh1->gridModel();
        const int row = model->rowOfSourceRow(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", stockLineId));
        model->setData(model->index(row, check->DBGridEh1->columnOfField("QNT_SALE")), text, Qt::EditRole);
    }
    void deleteLine(int stockLineId)
    {
        check->DBGridEh1->setCurrentRow(check->DBGridEh1->gridModel()->rowOfSourceRow(check->SQLCheckLines.find("PRIHOD_DOC_TOVAR", stockLineId)));
        check->N1->trigger();
    }
    QToolButton *button(const QString &name) { return check->findChild<QToolButton *>(name); }
};

// After every kind of change the row carries the totals the screen shows.
TEST_F(ReceiptTotalsOnRow, RowCarriesTheTotalsAfterEveryChange)
{
    struct Step
    {
        const char *what;
        std::function<void()> change;
        RowTotals expected;
    };
    const Step steps[] = {
        {"first line", [this] { check->AddStockLine(1001, 1); }, {100, 1, 0, 0}},
        {"second line", [this] { check->AddStockLine(1002, 2); }, {200, 2, 0, 0}},
        {"same stock line again", [this] { check->AddStockLine(1001, 1); }, {300, 2, 0, 0}},
        {"quantity typed", [this] { setQuantity(1002, "4"); }, {400, 2, 0, 0}},
        {"discount pressed", [this] { button("btnDiscount1000")->click(); }, {400, 2, 10, 40}},
        {"line added under the discount", [this] { check->AddStockLine(1001, 1); }, {500, 2, 10, 50}},
        {"line deleted", [this] { deleteLine(1002); }, {300, 1, 10, 30}},
        {"discount taken off", [this] { check->btnWithoutDiscount->click(); }, {300, 1, 0, 0}},
    };
    for (const Step &step : steps) {
        step.change();
        EXPECT_EQ(rowTotals(), step.expected) << step.what;
        EXPECT_EQ(screenTotals(), step.expected) << step.what;
    }
}

// A new receipt's row is inserted with its zero totals; a read of the lines that
// changes no total leaves the row unwritten, a change writes it.
TEST_F(ReceiptTotalsOnRow, RowWrittenOnlyWhenATotalChanged)
{
    check->NewReceipt();
    ASSERT_GT(check->Tag, 0);
    EXPECT_EQ(rowTotals(), (RowTotals{0, 0, 0, 0}));
    EXPECT_EQ(checkField("TYPE_PAY", check->Tag).toInt(), 0);
    EXPECT_EQ(checkField("USER_ID", check->Tag).toInt(), user.id);
    EXPECT_EQ(check->SQLCheckLines.rowCount(), 0);

    check->AddStockLine(1001, 1);
    const qint64 written = rowVersion();
    check->FormShow(); // the lines read again, the same totals
    EXPECT_EQ(rowVersion(), written);
    setQuantity(1001, "1"); // unchanged
    EXPECT_EQ(rowVersion(), written);
    setQuantity(1001, "2");
    EXPECT_NE(rowVersion(), written);
    EXPECT_EQ(rowTotals(), (RowTotals{200, 1, 0, 0}));
}

// The row's totals written by someone else (the held list, another program) are
// written again when the lines are read, even though the screen's totals did not change.
TEST_F(ReceiptTotalsOnRow, TotalsOfARecalledReceiptAreWrittenAgain)
{
    check->AddStockLine(1001, 1);
    const int id = check->Tag;
    ASSERT_TRUE(check->btnReservedClick());
    db.execute({QStringLiteral("update TBL_CHECK set SUM_CHECK = 1, POSITIONS_IN_CHECK = 9 where ID = %1").arg(id),
                QStringLiteral("update TBL_CHECK set STATE_CHECK = 1 where ID = %1").arg(id)});
    check->takeRecalledReceipt(id);
    EXPECT_EQ(check->Tag, id);
    EXPECT_EQ(rowTotals(), (RowTotals{100, 1, 0, 0}));
}

} // namespace
