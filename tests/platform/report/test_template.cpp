/*
 * Loads .fr3 report templates from fixtures and from files written on the spot, and checks how
 * Template and Fr3Format treat them. A load, save and load round trip must serialize the same and
 * keep unknown classes and dotted attributes. A failed load leaves the template empty, with the
 * file name in the error, and a new page gets fixed defaults. Object and band kinds are checked by
 * class name. Two limits are probed with crafted files: element nesting deeper than 64, and files
 * larger than Fr3Format::kMaxBytes.
 */
#include "tests/platform/report/ReportFixtures.h"
#include "platform/report/Fr3Format.h"
#include "platform/report/Template.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

TEST(ReportTemplate, SavesBackEveryElementAndAttribute)
{
    Template t;
    ASSERT_TRUE(t.loadFromFile(reporttest::fixture(QStringLiteral("all_objects.fr3"))));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.fr3"));
    ASSERT_TRUE(t.saveToFile(copy));
    Template again;
    ASSERT_TRUE(again.loadFromFile(copy));
    // Comparing the serialization of the reloaded tree with that of the first load shows that
    // saving and loading again loses nothing.
    EXPECT_EQ(Fr3Format::write(again.root()), Fr3Format::write(t.root()));
    // Unknown objects are kept for saving, with their attributes.
    const Node *chart = again.root().findByName(QStringLiteral("Chart1"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->className(), QStringLiteral("TfrxChartView"));
    // A dotted attribute name is stored and found as a single key.
    EXPECT_EQ(again.root().findByName(QStringLiteral("mPrice"))->attr(QStringLiteral("DisplayFormat.FormatStr")), QStringLiteral("%2.2f"));
}

TEST(ReportTemplate, MissingAndBrokenFilesLeaveAnEmptyReport)
{
    for (const QString &name : {QStringLiteral("нет такого.fr3"), QStringLiteral("broken.fr3")}) {
        Template t;
        // Adding a page first lets isEmpty below prove that a failed load clears what was there,
        // not merely that nothing was added.
        t.addPage();
        QString error;
        EXPECT_FALSE(t.loadFromFile(reporttest::fixture(name), &error)) << name.toStdString();
        EXPECT_TRUE(t.isEmpty());
        // The missing file and the damaged one must both name the file in the error text.
        EXPECT_TRUE(error.contains(name)) << error.toStdString();
    }
}

TEST(ReportTemplate, NewPageDefaults)
{
    Template t;
    EXPECT_EQ(t.root().attr(QStringLiteral("ScriptLanguage")), QStringLiteral("PascalScript"));
    const Node &page = t.addPage();
    EXPECT_EQ(page.attr(QStringLiteral("PaperSize")), QStringLiteral("9"));
    EXPECT_EQ(page.number(QStringLiteral("PaperWidth")), 210);
    EXPECT_EQ(page.number(QStringLiteral("PaperHeight")), 297);
    EXPECT_EQ(page.attr(QStringLiteral("Orientation")), QStringLiteral("poPortrait"));
    for (const char *m : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        EXPECT_EQ(page.number(QLatin1String(m)), 10) << m;
    EXPECT_EQ(Template::defaultFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(Template::defaultFontSize(), 10);
}

TEST(ReportTemplate, ClassifiesObjectKinds)
{
    Template t;
    ASSERT_TRUE(t.loadFromFile(reporttest::fixture(QStringLiteral("Отчеты регистратора_Продажи по кассирам.fr3"))));
    const auto data = t.dataObjects();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(objectKind(*data[0]), ObjectKind::Database);
    EXPECT_EQ(objectKind(*data[1]), ObjectKind::Query);
    // Kinds come from the class name alone, so a bare Node with an unknown class is None.
    EXPECT_EQ(objectKind(Node(QStringLiteral("TfrxChartView"))), ObjectKind::None);
    EXPECT_EQ(bandKind(Node(QStringLiteral("TfrxMasterData"))), BandKind::MasterData);
}

// A template nested 100,000 deep is a damaged file with a reason, not a crash;
// 64 levels still load.
TEST(ReportTemplate, NestingBeyondTheLimitIsADamagedFile)
{
    QTemporaryDir dir;
    const struct
    {
        int depth;
        bool loads;
    } cases[] = {{100000, false}, {65, false}, {64, true}};
    for (const auto &c : cases) {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"4.0\">";
        // With depth d this loop adds d-1 memo elements under the report root, so d counts the
        // root. For 64 that is 63 memos plus TfrxReport, the deepest being M63, while 65 is one
        // level over the limit.
        for (int i = 1; i < c.depth; ++i)
            xml += "<TfrxMemoView Name=\"M" + QByteArray::number(i) + "\">";
        for (int i = 1; i < c.depth; ++i)
            xml += "</TfrxMemoView>";
        xml += "</TfrxReport>";
        const QString path = dir.filePath(QStringLiteral("deep%1.fr3").arg(c.depth));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        file.close();
        Template t;
        QString error;
        EXPECT_EQ(t.loadFromFile(path, &error), c.loads) << c.depth;
        if (!c.loads) {
            // The error must mention the nesting limit of 64, and the failed load leaves the
            // template empty.
            EXPECT_TRUE(error.contains(QStringLiteral("вложенность элементов глубже 64"))) << error.toStdString();
            EXPECT_TRUE(t.isEmpty());
        } else {
            EXPECT_NE(t.root().findByName(QStringLiteral("M63")), nullptr);
        }
    }
}

TEST(ReportTemplate, OversizedFileIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.fr3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is one byte over the limit and holds only zeros. A size message rather than a parse
    // error shows that the size is checked before the content is read.
    ASSERT_TRUE(file.resize(Fr3Format::kMaxBytes + 1));
    file.close();
    Template t;
    QString error;
    EXPECT_FALSE(t.loadFromFile(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("файл больше"))) << error.toStdString();
}
