/*
 * Renders report templates into prepared pages and PDFs. The tests cover each object kind of the
 * all-objects template, a secret variable kept out of the output, long data spread over pages with
 * repeated headers, a three-column price-tag sheet, and a missing template. They also cover a
 * template that opens its own connection and texts stored in older attribute forms. Most checks
 * read the PDF through pdftotext or walk report.prepared(), which the tests read after a prepare
 * or an export.
 */
#include "tests/platform/report/ReportFixtures.h"
#include "platform/report/Error.h"
#include "platform/report/Report.h"
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace report;
using namespace reporttest;

namespace {

struct ReceiptReport : ReceiptReportTest
{
    // Exports to out.pdf in the fixture folder and returns its text; the tests read prepared()
    // after this call.
    QString pdf() { return pdfText(exported(ExportFormat::Pdf, QStringLiteral("out.pdf"))); }
    // Counts items of one kind on all prepared pages; each comparison adds 0 or 1.
    int countKind(PreparedItem::Kind kind) const
    {
        int n = 0;
        for (const auto &page : report.prepared().pages)
            for (const auto &item : page.items)
                n += item.kind == kind;
        return n;
    }
};

} // namespace

TEST_F(ReceiptReport, EveryObjectKindRendersToPdf)
{
    const QString text = pdf();
    // Today's date in the current locale's short format, as expected after the receipt number.
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    for (const QString &expected :
         {QStringLiteral("ООО Ромашка"), QStringLiteral("Товарный чек № 42 от ") + today, QStringLiteral("Фармацевт: Иванова"), QStringLiteral("Наименование"),
          QStringLiteral("1. Аспирин"), QStringLiteral("2. Но-шпа"), QStringLiteral("3. Йод"), QStringLiteral("12,50"), QStringLiteral("25,00"),
          QStringLiteral("100,25"), QStringLiteral("21,30"), QStringLiteral("01.03.27"), QStringLiteral("Итого позиций: 3"), QStringLiteral("146,55"),
          QStringLiteral("Спасибо за покупку"), QStringLiteral("4601234567893"), QStringLiteral("AB123"), QStringLiteral("Страница 1 из 1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Unknown bands and objects are skipped; the rest renders.
    EXPECT_FALSE(text.contains(QStringLiteral("Группа не печатается")));
    EXPECT_EQ(countKind(PreparedItem::Kind::Barcode), 6);
    EXPECT_EQ(countKind(PreparedItem::Kind::Line), 1);
    EXPECT_EQ(countKind(PreparedItem::Kind::Shape), 1);
    ASSERT_EQ(countKind(PreparedItem::Kind::Picture), 1);
    for (const auto &item : report.prepared().pages.front().items)
        if (item.kind == PreparedItem::Kind::Picture) {
            // The template's picture comes out as an 8 by 8 image.
            EXPECT_EQ(item.image.size(), QSize(8, 8));
        }
}

TEST_F(ReceiptReport, SecretVariableNeverRendered)
{
    const QString text = pdf();
    // The label is printed, but the value appears neither in the PDF nor in the text of any
    // prepared item.
    EXPECT_TRUE(text.contains(QStringLiteral("Пароль:")));
    EXPECT_FALSE(text.contains(QStringLiteral("s3cretPW")));
    for (const auto &page : report.prepared().pages)
        for (const auto &item : page.items)
            EXPECT_FALSE(item.text.contains(QStringLiteral("s3cretPW")));
}

TEST_F(ReceiptReport, LongDataRunsOverPagesWithHeaders)
{
    // Same fields as the receipt lines but 60 rows, which must fill more than two pages.
    auto lines = std::make_shared<MemoryDataset>(receiptLines()->fieldNames());
    for (int i = 0; i < 60; ++i)
        lines->addRow({QStringLiteral("Товар %1").arg(i + 1), 1, 1.0, QDate(2027, 1, 1), QString(), QStringLiteral("S")});
    report.setDataset(QStringLiteral("Товары в чеке"), lines);
    const QString text = pdf();
    const int pages = int(report.prepared().pages.size());
    ASSERT_GT(pages, 2);
    // The pharmacist line is expected once per page, so its count equals the page count.
    EXPECT_EQ(text.count(QStringLiteral("Фармацевт: Иванова")), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 2 из %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("60. Товар 60")));
    EXPECT_TRUE(text.contains(QStringLiteral("Итого позиций: 60")));
}

TEST(ReportRender, PriceTagSheetInThreeColumns)
{
    QTemporaryDir dir;
    Report report;
    ASSERT_TRUE(report.loadFromFile(fixture(QStringLiteral("price_tags.fr3"))));
    report.setDataset(QStringLiteral("Товары для печати"), priceTags(7));
    offerReceiptVariables(report);
    const QString path = dir.filePath(QStringLiteral("tags.pdf"));
    ASSERT_TRUE(report.exportTo(ExportFormat::Pdf, path));
    // Distinct rounded left and top positions of the name items: three lefts mean three columns.
    std::set<long long> lefts, tops;
    for (const auto &item : report.prepared().pages.front().items)
        if (item.text.startsWith(QStringLiteral("Товар "))) {
            lefts.insert(llround(item.rect.left()));
            tops.insert(llround(item.rect.top()));
        }
    EXPECT_EQ(lefts.size(), 3u);
    EXPECT_EQ(tops.size(), 3u); // rows of 3, 3 and 1
    const QString text = pdfText(path);
    // The shop-name variable is printed once on each of the 7 tags, and "70,00 р." is the price of
    // tag 7.
    EXPECT_EQ(text.count(QStringLiteral("Аптека №5")), 7);
    EXPECT_TRUE(text.contains(QStringLiteral("70,00 р.")));
    // Three tags side by side on one line of the page.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Товар 1\\s+Товар 2\\s+Товар 3"))));
}

TEST(ReportRender, MissingTemplatePreparesAnEmptyReport)
{
    Report report;
    EXPECT_FALSE(report.loadFromFile(fixture(QStringLiteral("нет.fr3"))));
    EXPECT_FALSE(report.lastError().isEmpty());
    // After a failed load, prepare still succeeds and yields no pages.
    EXPECT_TRUE(report.prepare());
    EXPECT_TRUE(report.prepared().isEmpty());
}

TEST(ReportRender, TemplateConnectionGetsTheSecretButNeverShowsIt)
{
    QTemporaryDir dir;
    Report report;
    ASSERT_TRUE(report.loadFromFile(fixture(QStringLiteral("Отчеты регистратора_Продажи по кассирам.fr3"))));
    offerReceiptVariables(report);
    ConnectionParams seen;
    QString seenSql;
    // The opener receives the connection parameters read from the variables and the query text,
    // and returns a one-row dataset that the report prints.
    report.setConnectionOpener([&](const ConnectionParams &p, const QString &sql) {
        seen = p;
        seenSql = sql;
        auto rows = std::make_shared<MemoryDataset>(QStringList{QStringLiteral("NAME_USER"), QStringLiteral("SUMMA")});
        rows->addRow({QStringLiteral("Петрова"), 1500.5});
        return rows;
    });
    const QString path = dir.filePath(QStringLiteral("conn.pdf"));
    ASSERT_TRUE(report.exportTo(ExportFormat::Pdf, path)) << report.lastError().toStdString();
    EXPECT_EQ(seen.database, QStringLiteral("localhost:/data/kviron.fdb"));
    EXPECT_EQ(seen.user, QStringLiteral("SYSDBA"));
    // The secret password reaches the opener even though it is never printed.
    EXPECT_EQ(seen.password, QStringLiteral("s3cretPW"));
    EXPECT_EQ(seen.charset, QStringLiteral("WIN1251"));
    EXPECT_TRUE(seenSql.contains(QStringLiteral("from V_SALES\norder by")));
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("База: localhost:/data/kviron.fdb, пользователь SYSDBA")));
    EXPECT_TRUE(text.contains(QStringLiteral("Петрова")));
    // 1500.5 is printed with two decimals and a comma.
    EXPECT_TRUE(text.contains(QStringLiteral("1500,50")));
    EXPECT_FALSE(text.contains(QStringLiteral("s3cretPW")));
}

TEST(ReportRender, TemplateQueryErrorsReachTheCaller)
{
    Report report;
    ASSERT_TRUE(report.loadFromFile(fixture(QStringLiteral("Отчеты регистратора_Продажи по кассирам.fr3"))));
    // Without an opener the template's query cannot run, so prepare fails with an error; an Error
    // thrown by the opener becomes lastError word for word.
    EXPECT_FALSE(report.prepare());
    EXPECT_FALSE(report.lastError().isEmpty());
    report.setConnectionOpener([](const ConnectionParams &, const QString &) -> DatasetPtr { throw Error(QStringLiteral("Нет связи с сервером")); });
    EXPECT_FALSE(report.prepare());
    EXPECT_EQ(report.lastError(), QStringLiteral("Нет связи с сервером"));
}

TEST(ReportRender, TextsOfOlderWritersAndPlainTexts)
{
    Report report;
    // Builds a template in code: one page and a title band 100 high, then one memo per case
    // appended to it.
    Node &page = report.reportTemplate().addPage();
    Node &title = page.append(Node(QStringLiteral("TfrxReportTitle")));
    title.setAttr(QStringLiteral("Height"), QStringLiteral("100"));
    const struct
    {
        // Text in Memo.UTF8W or Memo.UTF8 has its expressions expanded, while Text with
        // AllowExpressions False is printed as written.
        const char *attr, *value, *allowExpressions, *expected;
    } cases[] = {
        {"Memo.UTF8W", "Сумма [1 + 2]", "", "Сумма 3"},
        {"Memo.UTF8", "Итог [2 * 2]", "", "Итог 4"},
        {"Text", "Как есть [1 + 2]", "False", "Как есть [1 + 2]"},
    };
    for (const auto &c : cases) {
        Node memo(QStringLiteral("TfrxMemoView"));
        memo.setAttr(QStringLiteral("Width"), QStringLiteral("300"));
        memo.setAttr(QStringLiteral("Height"), QStringLiteral("20"));
        memo.setAttr(QString::fromLatin1(c.attr), QString::fromUtf8(c.value));
        // An empty allowExpressions string leaves the attribute unset.
        if (*c.allowExpressions)
            memo.setAttr(QStringLiteral("AllowExpressions"), QString::fromLatin1(c.allowExpressions));
        title.append(std::move(memo));
    }
    ASSERT_TRUE(report.prepare());
    const auto &items = report.prepared().pages.front().items;
    // One prepared item per memo, in the order they were appended.
    ASSERT_EQ(items.size(), std::size(cases));
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].text, QString::fromUtf8(cases[i].expected)) << i;
}
