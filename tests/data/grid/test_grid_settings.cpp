/*
 * Tests GridSettings against the test form after design(). ApplyGridSettings takes the settings
 * menu, an optional stored layout (text or lines) and the grid. It rebuilds the columns and fills
 * the menu with one item per column followed by the grid's own items; GridSettingsToXML reads the
 * layout back. Near the end, SaveGridParams is checked with a recording writer and with a
 * SettingsStore in a temporary folder. It writes Index, Visible and Width keys per field, plus
 * five grid keys, into a section named after the form class and the grid.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/data/grid/TestForm.h"
#include "data/ui/grid/GridLayoutApply.h"
#include "data/ui/grid/GridSettings.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

namespace {

struct GridSettingsTest : ::testing::Test
{
    GridSettings settings;
    TfrmTestDocs form;
    grid::DataGrid *g = form.DBGridEh1;

    // design() runs before any apply, so the designed font, colours and columns are the starting
    // point for every test.
    void SetUp() override { form.design(); }
    // Separators appear as "-", so menu layouts can be compared as plain lists.
    QStringList menuTexts() const
    {
        QStringList texts;
        for (QAction *a : form.mnuConfig->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
    QAction *item(const QString &text) const
    {
        for (QAction *a : form.mnuConfig->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
    // Parses what the settings object would store, without checking that it parsed.
    GridLayout storedLayout() { return *grid::layoutFromXml(settings.GridSettingsToXML(g)); }
};

TEST_F(GridSettingsTest, MenuHoldsOneItemPerColumnThenTheGridItems)
{
    settings.ApplyGridSettings(form.mnuConfig, std::nullopt, g);
    EXPECT_EQ(g->settingsMenu(), form.mnuConfig);
    // Each column's item uses the last title level, which is why Дата appears twice. A separator
    // then comes before the three grid items.
    EXPECT_EQ(menuTexts(), QStringList({"Дата", "Дата", "Название", "Сумма", "-", "Настройка таблицы", "Автоподбор ширины колонок", "Двойная высота строк"}));
    // Applying again refills rather than adds.
    settings.ApplyGridSettings(form.mnuConfig, std::nullopt);
    EXPECT_EQ(form.mnuConfig->actions().size(), 8);
    EXPECT_EQ(settings.currentGrid(), g);
}

TEST_F(GridSettingsTest, ColumnsSharingALastTitleLevelShareTheirMenuItem)
{
    settings.ApplyGridSettings(form.mnuConfig, std::nullopt, g);
    // Item 1 belongs to the supplier date, but both columns ending in Дата hide together, and the
    // form records one resize.
    QAction *date = form.mnuConfig->actions().at(1);
    date->trigger();
    EXPECT_FALSE(g->isColumnVisible(0));
    EXPECT_FALSE(g->isColumnVisible(1));
    EXPECT_TRUE(g->isColumnVisible(2));
    EXPECT_EQ(form.resizes, 1);
    form.show();
    settings.ShowGridMenu(g, QPoint(2, 2));
    // On show, a shared item is ticked only while its columns are visible. Triggering item 0 shows
    // both date columns again.
    EXPECT_FALSE(form.mnuConfig->actions().at(0)->isChecked());
    EXPECT_TRUE(item("Название")->isChecked());
    form.mnuConfig->hide();
    form.mnuConfig->actions().at(0)->trigger();
    EXPECT_TRUE(g->isColumnVisible(0));
    EXPECT_TRUE(g->isColumnVisible(1));
}

TEST_F(GridSettingsTest, IndicatorTitlePressOpensTheTickedMenuAndTitleClickSorts)
{
    settings.ApplyGridSettings(form.mnuConfig, std::nullopt, g);
    g->setColumnVisible(3, false);
    form.show();
    // Pressing the indicator button in the title area opens the menu with ticks matching
    // visibility, so the hidden Сумма column is unticked.
    QTest::mousePress(g->findChild<QToolButton *>("indicatorTitle"), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(form.mnuConfig->isVisible());
    EXPECT_FALSE(item("Сумма")->isChecked());
    EXPECT_TRUE(item("Название")->isChecked());
    form.mnuConfig->hide();
    // Clicking the supplier title sorts by name, ascending.
    emit g->titleClicked(2);
    EXPECT_EQ(g->gridModel()->index(0, 2).data().toString(), "Аптеколог");
    EXPECT_EQ(g->gridModel()->index(2, 2).data().toString(), "Фармкомплект");
}

TEST_F(GridSettingsTest, TitleClicksFollowTheSettingsObjectThatAppliedLast)
{
    {
        // shortLived binds the grid's title clicks, then is destroyed at the end of this block.
        GridSettings shortLived;
        shortLived.ApplyGridSettings(form.mnuConfig, std::nullopt, g);
    }
    emit g->titleClicked(2); // bound to nothing alive: no sort, no crash
    EXPECT_EQ(g->gridModel()->index(0, 2).data().toString(), "Фармкомплект");
    settings.ApplyGridSettings(form.mnuConfig, std::nullopt, g);
    emit g->titleClicked(2);
    EXPECT_EQ(g->gridModel()->index(0, 2).data().toString(), "Аптеколог");
    // The grid holds one binding child, so applying again replaces the binding rather than adding
    // another.
    EXPECT_EQ(g->findChildren<QObject *>("kvGridBinding", Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(GridSettingsTest, AutoFitSharesTheGridWidthByDisplayWidths)
{
    // Keeps only the first three columns, whose display widths are 20, 10 and 10.
    g->setColumns({g->column(0), g->column(1), g->column(2)}); // display widths 20, 10, 10
    settings.ApplyGridSettings(form.mnuConfig, std::nullopt, g);
    g->setColumnVisible(2, false);
    ASSERT_EQ(g->width(), 800);
    item("Автоподбор ширины колонок")->trigger();
    // The widths come out in the 2:1:1 ratio of the display widths, and the hidden column 2 gets
    // its share too.
    EXPECT_EQ(g->columnWidth(0), 320);
    EXPECT_EQ(g->columnWidth(1), 160);
    EXPECT_EQ(g->columnWidth(2), 160);
}

TEST_F(GridSettingsTest, AutoFitChangesNothingWhenAColumnHasNoField)
{
    grid::Column loose;
    loose.title = "Без поля";
    loose.width = 77;
    // A column with no field has no display width to share by.
    g->setColumns({g->column(0), loose});
    settings.ApplyGridSettings(form.mnuConfig, std::nullopt, g);
    item("Автоподбор ширины колонок")->trigger();
    // Both columns keep their widths: the designed 80 and the set 77.
    EXPECT_EQ(g->columnWidth(0), 80);
    EXPECT_EQ(g->columnWidth(1), 77);
}

TEST_F(GridSettingsTest, DoubleRowHeight)
{
    const QString layout = "<DBGridEh1 ДвойнаяВысотаСтроки='1' РазмерШрифта='10'><Column_0><Наименование_поля>SUPPLIER"
                           "</Наименование_поля></Column_0></DBGridEh1>";
    // The layout's double-height flag ticks the menu item and sets a row height setting of 22,
    // with one text line per row.
    settings.ApplyGridSettings(form.mnuConfig, layout, g);
    QAction *twoLines = item("Двойная высота строк");
    EXPECT_TRUE(twoLines->isChecked());
    EXPECT_EQ(g->rowHeightSetting(), 22);
    EXPECT_EQ(g->rowLines(), 1);
    // The view's row height is the font's line height plus the setting, so unticking drops it from
    // line + 22 to line + 4. The saved layout follows the tick each time.
    const int line = QFontMetrics(g->gridFont()).height();
    EXPECT_EQ(g->view()->rowHeight(0), line + 22);
    twoLines->trigger();
    EXPECT_FALSE(twoLines->isChecked());
    EXPECT_EQ(g->rowHeightSetting(), 4);
    EXPECT_EQ(g->view()->rowHeight(0), line + 4);
    EXPECT_FALSE(storedLayout().doubleHeight);
    twoLines->trigger();
    EXPECT_TRUE(storedLayout().doubleHeight);
}

TEST_F(GridSettingsTest, FirstSightKeepsTheDesignedLookButNotWhatLayoutsDoNotCarry)
{
    // An empty layout text keeps the designed font, colours, titles, format, width, sum footer and
    // button. Alignment is reset to the default.
    settings.ApplyGridSettings(form.mnuConfig, QString(), g);
    ASSERT_EQ(g->columnCount(), 4);
    EXPECT_EQ(g->gridFont().family(), "Arial");
    EXPECT_EQ(g->gridFont().pointSize(), 9);
    EXPECT_EQ(g->titleFont().family(), "Arial");
    EXPECT_EQ(g->fontColor(), 0x000080);
    EXPECT_EQ(g->evenRowColor(), 0xE0E0E0);
    EXPECT_EQ(g->column(2).title, "Поставщик|Название");
    EXPECT_EQ(g->column(3).displayFormat, "#,##0.00");
    EXPECT_EQ(g->column(3).width, 90);
    EXPECT_EQ(g->column(3).fontColor, 0x000080);
    EXPECT_EQ(g->column(3).footer.kind, grid::FooterKind::Sum);
    ASSERT_EQ(g->column(3).buttons.size(), 1);
    EXPECT_EQ(g->column(3).buttons[0].action, form.actPrint);
    EXPECT_EQ(g->column(3).alignment, Qt::Alignment());
    // The footer shows the sum 100.25 + 200.5 + 300.75 = 601.5, in the designed format.
    EXPECT_EQ(g->footer()->text(3), "601,50");
}

TEST_F(GridSettingsTest, StoredLayoutRebuildsColumnsWithCheckBoxesSumsAndButtons)
{
    // The width "abc" is not a number, so column 0 falls back to 40.
    const QString layout = "<DBGridEh1><Column_0><Наименование_поля>IS_PAID</Наименование_поля><Заголовок>Оплачен</Заголовок>"
                           "<Ширина>abc</Ширина></Column_0>"
                           "<Column_1><Наименование_поля>SUPPLIER</Наименование_поля><Чекбоксы_в_колонке>1</Чекбоксы_в_колонке>"
                           "<Сумма_по_колонке>1</Сумма_по_колонке><Доп_Кнопки><actDelete/><actGone/></Доп_Кнопки></Column_1>"
                           "<Column_2><Наименование_поля>SUMMA</Наименование_поля><Сумма_по_колонке>0</Сумма_по_колонке>"
                           "<Жирный_шрифт>0</Жирный_шрифт><Курсив_шрифт>0</Курсив_шрифт><Размер_шрифта>14</Размер_шрифта>"
                           "</Column_2></DBGridEh1>";
    settings.ApplyGridSettings(form.mnuConfig, layout, g);
    ASSERT_EQ(g->columnCount(), 3);
    // IS_PAID keeps the default check boxes and sum because it is an integer field, and check
    // boxes bring a vertical title. SUPPLIER is text, so both are dropped there, and actGone is
    // dropped because the form has no such action. Column 1 is bold by default; column 2 is set to
    // 14 points, not bold, with its sum switched off.
    EXPECT_TRUE(g->column(0).checkBoxes);
    EXPECT_TRUE(g->column(0).verticalTitle);
    EXPECT_EQ(g->column(0).width, 40);
    EXPECT_EQ(g->column(0).footer.kind, grid::FooterKind::Sum); // integer field
    EXPECT_FALSE(g->column(1).checkBoxes);                      // text field
    EXPECT_EQ(g->column(1).footer.kind, grid::FooterKind::None);
    ASSERT_EQ(g->column(1).buttons.size(), 1);
    EXPECT_EQ(g->column(1).buttons[0].actionName, "actDelete");
    EXPECT_TRUE(g->column(1).font->bold());
    EXPECT_EQ(g->column(2).font->pointSize(), 14);
    EXPECT_FALSE(g->column(2).font->bold());
    EXPECT_EQ(g->column(2).footer.kind, grid::FooterKind::None);
    // The action the form no longer has is gone at the next save.
    EXPECT_EQ(storedLayout().columns[1].buttons, QStringList({"actDelete"}));
}

// With no rows and no type information, the grid cannot tell field types apart, so the stored
// check boxes and sums are kept as written.
TEST_F(GridSettingsTest, EmptyDatasetOfUnknownTypesKeepsStoredCheckBoxesAndSums)
{
    QStandardItemModel empty(0, 2);
    empty.setHeaderData(0, Qt::Horizontal, "IS_PAID", Qt::DisplayRole);
    empty.setHeaderData(1, Qt::Horizontal, "SUMMA", Qt::DisplayRole);
    g->setModel(&empty);
    const QString layout = "<DBGridEh1><Column_0><Наименование_поля>IS_PAID</Наименование_поля><Чекбоксы_в_колонке>1"
                           "</Чекбоксы_в_колонке><Сумма_по_колонке>0</Сумма_по_колонке></Column_0><Column_1><Наименование_поля>SUMMA"
                           "</Наименование_поля><Чекбоксы_в_колонке>0</Чекбоксы_в_колонке></Column_1></DBGridEh1>";
    settings.ApplyGridSettings(form.mnuConfig, layout, g);
    ASSERT_EQ(g->columnCount(), 2);
    EXPECT_TRUE(g->column(0).checkBoxes);
    EXPECT_EQ(g->column(0).footer.kind, grid::FooterKind::None);
    EXPECT_FALSE(g->column(1).checkBoxes);
    EXPECT_EQ(g->column(1).footer.kind, grid::FooterKind::Sum);
    // The grid goes back to the form's model because empty is destroyed at the end of the test
    // body, before the form is.
    g->setModel(form.data);
}

TEST_F(GridSettingsTest, ModelNotOpenedYetKeepsEveryStoredColumnAsStored)
{
    settings.ApplyGridSettings(form.mnuConfig, std::nullopt, g);
    GridLayout stored = storedLayout();
    stored.columns[0].checkBoxes = true;
    const QString text = grid::layoutToXml(stored);
    // A model with no columns cannot confirm any field, so every stored column is kept. The empty
    // text applied afterwards leaves the layout already applied in place.
    QStandardItemModel notOpened;
    g->setModel(&notOpened);
    for (const QString &layout : {text, QString()}) {
        settings.ApplyGridSettings(form.mnuConfig, layout, g);
        ASSERT_EQ(g->columnCount(), 4);
        EXPECT_TRUE(g->column(0).checkBoxes);
        EXPECT_EQ(g->column(3).footer.kind, grid::FooterKind::Sum);
        // What is stored on hide is still the layout that was applied.
        EXPECT_EQ(settings.GridSettingsToXML(g), text);
    }
    g->setModel(form.data);
}

TEST_F(GridSettingsTest, DamagedLayoutOrGoneFieldsNeverBreakTheScreen)
{
    // The unclosed layout reads as no layout, so the four designed columns and the full menu stay.
    settings.ApplyGridSettings(form.mnuConfig, QStringLiteral("<DBGridEh1><Column_0>"), g);
    EXPECT_EQ(g->columnCount(), 4);
    EXPECT_EQ(menuTexts().size(), 8);
    const QString layout = "<DBGridEh1><Column_0><Наименование_поля>OLD_FIELD</Наименование_поля></Column_0>"
                           "<Column_1><Наименование_поля>SUPPLIER</Наименование_поля></Column_1></DBGridEh1>";
    // A field the model lacks is dropped, leaving only SUPPLIER. With no title stored, its menu
    // item shows the field name.
    settings.ApplyGridSettings(form.mnuConfig, QStringList{layout}, g);
    ASSERT_EQ(g->columnCount(), 1);
    EXPECT_EQ(g->column(0).fieldName, "SUPPLIER");
    EXPECT_EQ(menuTexts().first(), "SUPPLIER");
}

TEST_F(GridSettingsTest, LayoutRoundTripsThroughTheGrid)
{
    settings.ApplyGridSettings(form.mnuConfig, std::nullopt, g);
    QStringList lines;
    // The line list joined by newlines equals the returned text, and lastLayoutText remembers that
    // same text. Applying the lines again gives it back unchanged.
    const QString first = settings.GridSettingsToXML(g, &lines);
    EXPECT_EQ(lines.join('\n'), first);
    EXPECT_EQ(settings.lastLayoutText(), first);
    settings.ApplyGridSettings(form.mnuConfig, lines, g);
    EXPECT_EQ(settings.GridSettingsToXML(g), first);
}

}

#include <QTemporaryDir>

#include "data/ui/grid/SaveGridParams.h"
#include "data/settings/SettingsStore.h"

namespace {

// Records removed sections and written section, key and value triples. Once failAfter writes have
// been recorded, every later write is refused with false and nothing more is recorded.
struct RecordingWriter
{
    QStringList removed;
    QList<QStringList> written;
    int failAfter = -1;
    GridParamsWriter writer()
    {
        return {[this](const QString &s) { removed << s; },
                [this](const QString &s, const QString &k, const QString &v) {
                    if (failAfter >= 0 && written.size() >= failAfter)
                        return false;
                    written << QStringList{s, k, v};
                    return true;
                }};
    }
};

TEST(SaveGridParamsTest, WritesOneIndexVisibleWidthPerFieldAndFiveGridKeys)
{
    TfrmTestDocs form;
    form.design();
    form.DBGridEh1->setColumnVisible(1, false);
    form.DBGridEh1->setRowHeightSetting(21);
    RecordingWriter rec;
    // The old section named by the class alone is removed. All keys go to the class_grid section,
    // in the order Index, Visible, Width for each field, followed by the grid keys.
    SaveGridParams(rec.writer(), &form, form.DBGridEh1);
    EXPECT_EQ(rec.removed, QStringList({"TfrmTestDocs"}));
    // 4 fields times 3 keys plus 5 grid keys make 17 writes.
    ASSERT_EQ(rec.written.size(), 4 * 3 + 5);
    for (const QStringList &w : rec.written)
        EXPECT_EQ(w[0], "TfrmTestDocs_DBGridEh1");
    EXPECT_EQ(rec.written[0].mid(1), QStringList({"DOC_DATE_Index", "0"}));
    // Entry 4 is the second field's Visible key, 0 because column 1 was hidden. Entry 11 is
    // SUMMA's Width, its designed 90.
    EXPECT_EQ(rec.written[4].mid(1), QStringList({"SUPPLIER_DATE_Visible", "0"}));
    EXPECT_EQ(rec.written[11].mid(1), QStringList({"SUMMA_Width", "90"}));
    EXPECT_EQ(rec.written[12].mid(1), QStringList({"FontName", "Arial"}));
    EXPECT_EQ(rec.written[13].mid(1), QStringList({"FontSize", "9"}));
    EXPECT_EQ(rec.written[14].mid(1), QStringList({"FontBold", "0"}));
    EXPECT_EQ(rec.written[15].mid(1), QStringList({"FontItalic", "0"}));
    // With the row height setting at 21, DoubleHeight is stored as 1.
    EXPECT_EQ(rec.written[16].mid(1), QStringList({"DoubleHeight", "1"}));

    RecordingWriter failing;
    failing.failAfter = 2;
    SaveGridParams(failing.writer(), &form, form.DBGridEh1);
    EXPECT_EQ(failing.written.size(), 2);
}

}

namespace {

// The same save goes through a SettingsStore backed by a temporary folder, using TfrmRashodNaklad
// so the section name comes from that class.
TEST(SaveGridParamsTest, SettingsStoreSectionHoldsTheColumnAndGridKeys)
{
    QTemporaryDir folder;
    SettingsStoreOptions options;
    options.programDir = folder.path();
    options.computerName = "KASSA-1";
    SettingsStore store(options);
    ASSERT_TRUE(store.SetParam("TfrmRashodNaklad", "DOC_DATE_Width", "55"));
    ASSERT_TRUE(store.SetParam("Params", "Keep", "1"));
    TfrmRashodNaklad form;
    form.design();
    SaveGridParams(store, &form, form.DBGridEh1);
    // The class-only section is cleared of the old width, while the unrelated Params section keeps
    // its key.
    EXPECT_EQ(store.GetParam("TfrmRashodNaklad", "DOC_DATE_Width", "gone"), "gone");
    EXPECT_EQ(store.GetParam("Params", "Keep", "?"), "1");
    const QString section = "TfrmRashodNaklad_DBGridEh1";
    const char *fields[] = {"DOC_DATE", "SUPPLIER_DATE", "SUPPLIER", "SUMMA"};
    for (int i = 0; i < 4; ++i) {
        const QString f = QString::fromLatin1(fields[i]);
        EXPECT_EQ(store.GetParam(section, f + "_Index", "?"), QString::number(i));
        EXPECT_EQ(store.GetParam(section, f + "_Visible", "?"), "1");
        // Stored widths are the grid's current pixel widths, not the display widths from the
        // model.
        EXPECT_EQ(store.GetParam(section, f + "_Width", "?"), QString::number(form.DBGridEh1->columnWidth(i)));
    }
    EXPECT_EQ(store.GetParam(section, "FontName", "?"), "Arial");
    EXPECT_EQ(store.GetParam(section, "FontSize", "?"), "9");
    EXPECT_EQ(store.GetParam(section, "FontBold", "?"), "0");
    EXPECT_EQ(store.GetParam(section, "FontItalic", "?"), "0");
    // The designed grid never sets double height, so it is stored as 0.
    EXPECT_EQ(store.GetParam(section, "DoubleHeight", "?"), "0");
}

}
