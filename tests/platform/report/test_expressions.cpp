/*
 * Tests the report expression language against a Scope that has two fixed rows and a few
 * variables. expandText replaces each bracketed expression in a template text, and ValueFormat
 * applies a memo's display format. Expression::parse refuses input nested or repeated beyond its
 * bounds and reports an error instead of crashing. The scope supplies fields, variables, a
 * function and row iteration, and aggregates such as SUM walk the rows through forEachRow.
 */
#include "platform/report/Expression.h"
#include "platform/report/Node.h"
#include "platform/report/ValueFormat.h"
#include <QDate>
#include <QHash>
#include <gtest/gtest.h>

using namespace report;

namespace {

// A scope of one dataset "Товары в чеке" with two rows and a few variables.
class TableScope : public Scope
{
public:
    // Answers only the dataset "Товары в чеке" and gives an invalid value for any other; the field
    // is read from the current row.
    QVariant field(const QString &ds, const QString &f) override
    {
        if (ds != QStringLiteral("Товары в чеке"))
            return {};
        return rows[row].value(f);
    }
    QVariant name(const QString &n) override { return vars.value(n); }
    // Only Twice is known, and it doubles its first argument; any other function gives an invalid
    // value.
    QVariant call(const QString &f, const QVariantList &args) override
    {
        return f == QLatin1String("Twice") ? QVariant(args.value(0).toDouble() * 2) : QVariant();
    }
    // Ignores the dataset name and saves and restores the current row, so an aggregate leaves the
    // scope on the row it started from.
    void forEachRow(const QString &, const std::function<void()> &each) override
    {
        const int saved = row;
        for (row = 0; row < int(rows.size()); ++row)
            each();
        row = saved;
    }
    // Line sums are 12.5*2 = 25 and 7.25*4 = 29, so SUM of price times Q is 54 and SUM of PRICE is
    // 19.75.
    std::vector<QHash<QString, QVariant>> rows{{{QStringLiteral("NAME"), QStringLiteral("Аспирин")}, {QStringLiteral("PRICE"), 12.5}, {QStringLiteral("Q"), 2}},
                                               {{QStringLiteral("NAME"), QStringLiteral("Йод")}, {QStringLiteral("PRICE"), 7.25}, {QStringLiteral("Q"), 4}}};
    int row = 0;
    QHash<QString, QVariant> vars{{QStringLiteral("Сумма скидки"), QStringLiteral("5,00")}, {QStringLiteral("N"), 3}};
};

// The converter that expandText applies to each result.
QString plain(const QVariant &v) { return ValueFormat::plain(v); }

} // namespace

TEST(ReportExpressions, ExpandsTextsOfTemplates)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // For example, "[<N> + 1]" gives 3 + 1 = 4; division by zero, an unknown name and a broken
    // expression all expand to nothing, and a bracket that is never closed stays as text.
    const Case cases[] = {
        {"[Товары в чеке.\"NAME\"]", "Аспирин"},
        {"Товар: [<Товары в чеке.\"NAME\">]!", "Товар: Аспирин!"},
        {"Скидка [Сумма скидки] руб.", "Скидка 5,00 руб."},
        {"[<N> + 1]", "4"},
        {"[<Товары в чеке.\"PRICE\"> * <Товары в чеке.\"Q\">]", "25"},
        {"[SUM(<Товары в чеке.\"PRICE\"> * <Товары в чеке.\"Q\">, MasterData1)]", "54"},
        {"[SUM(<Товары в чеке.\"PRICE\">)]", "19,75"},
        {"[COUNT(MasterData1)]", "2"},
        {"[MAX(<Товары в чеке.\"PRICE\">)]", "12,5"},
        {"[Twice(<N>)]", "6"},
        {"['a' + 'b']", "ab"},
        {"[(1 + 2) * -3]", "-9"},
        {"[10 / 0]", ""},
        {"[Неизвестная]", ""},
        {"[1 +]", ""},
        {"без скобок [", "без скобок ["},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh scope, so no state carries over from another case.
        TableScope scope;
        EXPECT_EQ(expandText(QString::fromUtf8(c.text), scope, plain), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(ReportExpressions, DisplayFormats)
{
    struct Case
    {
        const char *kind;
        const char *format;
        QVariant value;
        const char *expected;
    };
    // "%2.2n" groups thousands; "%.0f" rounds 2.5 to 3; the text "3,5" is read as a number with a
    // comma decimal, while a text that isn't a number passes unchanged; an empty kind falls back
    // to the plain form.
    const Case cases[] = {
        {"fkNumeric", "%2.2f", 12.5, "12,50"},
        {"fkNumeric", "%2.2n", 1234567.891, "1\u00a0234\u00a0567,89"},
        {"fkNumeric", "%.0f", 2.5, "3"},
        {"fkNumeric", "%d шт.", 7.0, "7 шт."},
        {"fkNumeric", "%2.2f", QStringLiteral("3,5"), "3,50"},
        {"fkNumeric", "%2.2f", QStringLiteral("нет"), "нет"},
        {"fkDateTime", "dd.mm.yyyy", QDate(2026, 5, 14), "14.05.2026"},
        {"fkDateTime", "dd.mm.yy hh:nn", QDateTime(QDate(2026, 5, 14), QTime(18, 5)), "14.05.26 18:05"},
        {"", "", 12.5, "12,5"},
        {"", "", QDate(2026, 3, 5), "05.03.2026"},
    };
    for (const auto &c : cases) {
        Node memo(QStringLiteral("TfrxMemoView"));
        memo.setAttr(QStringLiteral("DisplayFormat.Kind"), QString::fromLatin1(c.kind));
        memo.setAttr(QStringLiteral("DisplayFormat.FormatStr"), QString::fromUtf8(c.format));
        const QString got = ValueFormat(memo).apply(c.value);
        QString expected = QString::fromUtf8(c.expected);
        // Expected values use a no-break space as the group separator, and it is swapped for the
        // current locale's separator so the check holds in any locale.
        expected.replace(QChar(0xa0), QLocale().groupSeparator());
        EXPECT_EQ(got, expected) << c.format;
    }
}

// Expressions from a damaged template: refused with a reason, never a crash;
// the same forms within the bounds still work.
TEST(ReportExpressions, DeepLongAndRepeatedFormsAreBounded)
{
    auto repeat = [](const QString &s, int n) { return s.repeated(n); };
    // Sixty nested brackets, minus signs or calls parse but 100000 don't; 1000 terms of "+1" sum
    // to 1000 while 200001 terms fail; 1201 factors of "*1" fail; a 20000-character string literal
    // fails.
    const struct
    {
        QString text;
        bool valid;
        double value;
    } cases[] = {
        {repeat("(", 100000) + "1" + repeat(")", 100000), false, 0},
        {repeat("(", 60) + "1" + repeat(")", 60), true, 1},
        {repeat("-", 100000) + "1", false, 0},
        {repeat("-", 60) + "1", true, 1},
        {repeat("Twice(", 100000) + "1" + repeat(")", 100000), false, 0},
        {"1" + repeat("+1", 200000), false, 0},
        {"1" + repeat("+1", 999), true, 1000},
        {"1" + repeat("*1", 1200), false, 0},
        {"'" + repeat("x", 20000) + "'", false, 0},
    };
    TableScope scope;
    for (const auto &c : cases) {
        // Every refused form must carry a non-empty error text.
        const Expression e = Expression::parse(c.text);
        EXPECT_EQ(e.isValid(), c.valid) << c.text.left(20).toStdString() << " " << c.text.size();
        if (c.valid)
            EXPECT_DOUBLE_EQ(e.evaluate(scope).toDouble(), c.value) << c.text.left(20).toStdString();
        else
            EXPECT_FALSE(e.error().isEmpty());
    }
    // The text of an object with such an expression is printed without it.
    EXPECT_EQ(expandText("Итого: [" + repeat("(", 100000) + "1" + repeat(")", 100000) + "]", scope, plain), "Итого: ");
}
