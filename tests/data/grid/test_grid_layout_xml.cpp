/*
 * Pins down the layout XML read and written by grid::layoutToXml and grid::layoutFromXml. Values
 * survive a write and a read, and elements come out in a fixed order with 0/1 flags. Missing or
 * unreadable values fall back to defaults. Damaged text or nesting that is too deep gives no
 * layout at all. Button names that cannot be element names are dropped. The comma-list helpers for
 * button names are checked alongside.
 */
#include <gtest/gtest.h>

#include "data/grid/GridLayoutXML.h"

namespace {

// Every field is set away from the reader's defaults, which are visible, width 40, read-only,
// Times New Roman 11, bold, italic, check boxes and sum all on, and colour 0. A dropped element
// would therefore read back as a mismatch. The title carries &, < and > to exercise escaping.
GridColumnLayout sampleColumn()
{
    GridColumnLayout c;
    c.visible = false;
    c.fieldName = "SUMMA";
    c.title = QStringLiteral("Документ|Сумма & <итог>");
    c.format = "#,##0.00";
    c.width = 93;
    c.readOnly = false;
    c.fontColor = 255;
    c.fontName = "Arial";
    c.fontSize = 9;
    c.bold = false;
    c.italic = false;
    c.checkBoxes = false;
    c.sum = true;
    c.buttons = {"actPrint", "actDelete"};
    return c;
}

TEST(GridLayoutXml, RoundTrips)
{
    // Three cases: a bare layout, a full one with negative colour values, and a minimal one. In
    // the full one, column 1's title is set present but empty, and it must read back present, not
    // as absent.
    GridLayout layouts[3];
    layouts[0].gridName = "DBGridEh1";
    layouts[1].gridName = "DBGridEhPrihodDocs";
    layouts[1].doubleHeight = true;
    layouts[1].fontSize = 12;
    layouts[1].fontName = "Liberation Sans";
    layouts[1].fontColor = -2147483640; // system window text
    layouts[1].evenRowColor = 0x00FFEEDD;
    layouts[1].oddRowColor = -2147483643;
    layouts[1].columns = {sampleColumn(), GridColumnLayout{}};
    layouts[1].columns[1].title = QString();
    layouts[2].gridName = "DBGridEh2";
    layouts[2].columns = {GridColumnLayout{}};
    layouts[2].columns[0].fieldName = "NAME";
    layouts[2].columns[0].title = "NAME";
    for (const GridLayout &layout : layouts) {
        const QString xml = grid::layoutToXml(layout);
        // Every written text declares windows-1251 in its XML header.
        EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
        const auto back = grid::layoutFromXml(xml);
        ASSERT_TRUE(back.has_value()) << xml.toStdString();
        EXPECT_EQ(*back, layout) << xml.toStdString();
    }
}

TEST(GridLayoutXml, WritesElementsInOrderWithFlagsAndNumbers)
{
    GridLayout layout;
    layout.gridName = "DBGridEh1";
    layout.columns = {sampleColumn()};
    const QString xml = grid::layoutToXml(layout);
    // Root attribute values here are the writer's defaults for an untouched layout (size 10, Times
    // New Roman, colours 0, 13488336 and 16777215). The title shows &, < and > escaped.
    const QStringList order = {"ДвойнаяВысотаСтроки=\"0\"",
                               "КоличествоКолонок=\"1\"",
                               "РазмерШрифта=\"10\"",
                               "Шрифт=\"Times New Roman\"",
                               "Цвет_шрифта=\"0\"",
                               "Цвет_четных_строк=\"13488336\"",
                               "Цвет_нечетных_строк=\"16777215\"",
                               "<Column_0>",
                               "<Видимость_колонки>0<",
                               "<Наименование_поля>SUMMA<",
                               "<Заголовок>Документ|Сумма &amp; &lt;итог&gt;",
                               "<Формат>#,##0.00<",
                               "<Ширина>93<",
                               "<Только_для_чтения>0<",
                               "<Цвет_шрифта>255<",
                               "<Шрифт>Arial<",
                               "<Размер_шрифта>9<",
                               "<Жирный_шрифт>0<",
                               "<Курсив_шрифт>0<",
                               "<Чекбоксы_в_колонке>0<",
                               "<Сумма_по_колонке>1<",
                               "<Доп_Кнопки>",
                               "<actPrint/>",
                               "<actDelete/>",
                               "</Доп_Кнопки>",
                               "</Column_0>",
                               "</DBGridEh1>"};
    // Each piece is searched for from the end of the previous match, so a piece that appears only
    // earlier in the text fails the order check.
    qsizetype at = 0;
    for (const QString &piece : order) {
        const qsizetype found = xml.indexOf(piece, at);
        ASSERT_GE(found, 0) << piece.toStdString() << "\n" << xml.toStdString();
        at = found + piece.size();
    }
}

// Pairs a label for SCOPED_TRACE with the input text and a check run on the parsed layout.
struct ReadCase
{
    const char *what;
    const char *xml;
    std::function<void(const GridLayout &)> check;
};

TEST(GridLayoutXml, ReadingDefaults)
{
    const ReadCase cases[] = {
        {"bare root", "<G/>",
         [](const GridLayout &l) {
             EXPECT_EQ(l.gridName, "G");
             EXPECT_FALSE(l.doubleHeight);
             EXPECT_EQ(l.fontSize, 10);
             EXPECT_EQ(l.fontName, "Times New Roman");
             EXPECT_EQ(l.fontColor, 0);
             EXPECT_EQ(l.evenRowColor, 13488336);
             EXPECT_EQ(l.oddRowColor, 16777215);
             EXPECT_TRUE(l.columns.isEmpty());
         }},
        {"root values not integers, empty font, double height not 1",
         "<G ДвойнаяВысотаСтроки='да' РазмерШрифта='x' Шрифт='' Цвет_шрифта='1.5' Цвет_четных_строк=''"
         " Цвет_нечетных_строк='-16'/>",
         [](const GridLayout &l) {
             // 'да' is not '1', so double height stays off. 'x', '1.5' and the empty values fall
             // back to their defaults, but '-16' is a valid integer and is kept as a negative
             // colour.
             EXPECT_FALSE(l.doubleHeight);
             EXPECT_EQ(l.fontSize, 10);
             EXPECT_EQ(l.fontName, "Times New Roman");
             EXPECT_EQ(l.fontColor, 0);
             EXPECT_EQ(l.evenRowColor, 13488336);
             EXPECT_EQ(l.oddRowColor, -16);
         }},
        {"empty column element", "<G ДвойнаяВысотаСтроки='1'><Column_0/></G>",
         [](const GridLayout &l) {
             // With no child elements, the column takes every default. Its title is absent, which
             // is different from empty.
             EXPECT_TRUE(l.doubleHeight);
             ASSERT_EQ(l.columns.size(), 1);
             const GridColumnLayout &c = l.columns[0];
             EXPECT_TRUE(c.visible);
             EXPECT_EQ(c.fieldName, "");
             EXPECT_FALSE(c.title.has_value());
             EXPECT_EQ(c.width, 40);
             EXPECT_TRUE(c.readOnly);
             EXPECT_EQ(c.fontColor, 0);
             EXPECT_EQ(c.fontName, "Times New Roman");
             EXPECT_EQ(c.fontSize, 11);
             EXPECT_TRUE(c.bold);
             EXPECT_TRUE(c.italic);
             EXPECT_TRUE(c.checkBoxes);
             EXPECT_TRUE(c.sum);
             EXPECT_TRUE(c.buttons.isEmpty());
         }},
        {"title defaults to the field name", "<G><Column_0><Наименование_поля>NAME</Наименование_поля></Column_0></G>",
         [](const GridLayout &l) { EXPECT_EQ(l.columns[0].titleOrField(), "NAME"); }},
        {"present but empty elements give empty values, integers their defaults",
         "<G><Column_0><Заголовок/><Шрифт></Шрифт><Ширина></Ширина><Размер_шрифта>abc</Размер_шрифта>"
         "<Видимость_колонки/><Цвет_шрифта>z</Цвет_шрифта></Column_0></G>",
         [](const GridLayout &l) {
             const GridColumnLayout &c = l.columns[0];
             // A present but empty title or font reads as an empty string, not as the default. A
             // present but empty visibility reads as off. Non-integer sizes, widths and colours
             // still take their defaults.
             EXPECT_EQ(c.titleOrField(), "");
             EXPECT_EQ(c.fontName, "");
             EXPECT_EQ(c.width, 40);
             EXPECT_EQ(c.fontSize, 11);
             EXPECT_FALSE(c.visible);
             EXPECT_EQ(c.fontColor, 0);
         }},
        {"column count attribute ignored, numbers in names ignored, other elements skipped",
         "<G КоличествоКолонок='7'><Column_5><Наименование_поля>B</Наименование_поля></Column_5>"
         "<Other><Column_9/></Other><Column_0><Наименование_поля>A</Наименование_поля></Column_0></G>",
         [](const GridLayout &l) {
             // Columns are read in document order, not by the number in their element name. The
             // column-count attribute is ignored, and Column_9 nested inside Other is not read.
             ASSERT_EQ(l.columns.size(), 2);
             EXPECT_EQ(l.columns[0].fieldName, "B");
             EXPECT_EQ(l.columns[1].fieldName, "A");
         }},
        {"any indentation, unknown child elements, buttons in order",
         "<?xml version='1.0' encoding='windows-1251'?>\n  <G>\n <Column_0>\n  <Новое>1</Новое>\n"
         "  <Доп_Кнопки>\n <actB/>\n<actA></actA>\n </Доп_Кнопки>\n  <Ширина> 55 </Ширина>\n </Column_0>\n</G>\n",
         [](const GridLayout &l) {
             // Whitespace around the width is trimmed. The unknown element Новое is skipped, and
             // buttons keep the order they appear in.
             EXPECT_EQ(l.columns[0].buttons, QStringList({"actB", "actA"}));
             EXPECT_EQ(l.columns[0].width, 55);
         }},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        const auto layout = grid::layoutFromXml(QString::fromUtf8(c.xml));
        ASSERT_TRUE(layout.has_value());
        c.check(*layout);
    }
}

TEST(GridLayoutXml, DamagedTextReadsAsNoLayout)
{
    // Empty or blank text, non-XML, an unclosed element, two roots, an unclosed root and a
    // repeated attribute each give no layout.
    const char *damaged[] = {"", "   ", "not xml at all", "<G><Column_0></G>", "<G/><H/>", "<G>", "<G a='1' a='2'/>"};
    for (const char *text : damaged)
        EXPECT_FALSE(grid::layoutFromXml(QString::fromUtf8(text)).has_value()) << text;
}

// Elements inside a field count towards the depth limit: a stored layout
// nested 60000 deep inside a title is damaged, a shallow nesting is its text.
TEST(GridLayoutXml, NestingInsideAFieldIsBounded)
{
    // G, Column_0 and Заголовок sit above the <i> chain. So 61 levels make 64 elements deep and
    // still read, while 62 make 65 and fail. The title comes out as the inner text alone, and the
    // width after it is still read.
    const auto nested = [](int levels) {
        return QStringLiteral("<G><Column_0><Заголовок>") + QStringLiteral("<i>").repeated(levels) + QStringLiteral("Сумма")
               + QStringLiteral("</i>").repeated(levels) + QStringLiteral("</Заголовок><Ширина>7</Ширина></Column_0></G>");
    };
    EXPECT_FALSE(grid::layoutFromXml(nested(60000)).has_value());
    EXPECT_FALSE(grid::layoutFromXml(nested(62)).has_value());
    const auto shallow = grid::layoutFromXml(nested(61));
    ASSERT_TRUE(shallow.has_value());
    ASSERT_EQ(shallow->columns.size(), 1);
    EXPECT_EQ(shallow->columns[0].titleOrField(), QStringLiteral("Сумма"));
    EXPECT_EQ(shallow->columns[0].width, 7);
}

TEST(GridLayoutXml, ButtonNamesThatCannotBeElementNamesAreLeftOut)
{
    GridLayout layout;
    layout.gridName = "DBGridEh1";
    layout.columns = {GridColumnLayout{}};
    // Names with a space, a leading digit or angle brackets are left out. Cyrillic letters are
    // accepted.
    layout.columns[0].buttons = {"actPrint", "act Print", "1act", "<x>", "actУдалить"};
    const auto back = grid::layoutFromXml(grid::layoutToXml(layout));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->columns[0].buttons, QStringList({"actPrint", "actУдалить"}));
}

TEST(GridLayoutXml, CommaListOfButtonNames)
{
    // An empty list gives an empty string; otherwise the names are wrapped in commas. Reading
    // stops at the first empty entry, so ",actA,,actB," gives only actA and "," gives nothing.
    EXPECT_EQ(grid::buttonNamesToCommaList({}), "");
    EXPECT_EQ(grid::buttonNamesToCommaList({"actA", "actB"}), ",actA,actB,");
    const struct
    {
        const char *list;
        QStringList names;
    } cases[] = {
        {"", {}}, {",", {}}, {",actA,", {"actA"}}, {",actA,actB,", {"actA", "actB"}}, {",actA,,actB,", {"actA"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(grid::buttonNamesFromCommaList(QString::fromLatin1(c.list)), c.names) << c.list;
}

}
