/*
 * Drives the grid properties editor from start to finish. SetUp applies a stored three-column
 * layout to the test form's grid through the editor, which also fills the form's settings menu.
 * openEditor triggers the menu's miGridEditor action to show the dialog. ScopedDialogFake stands
 * in for each modal dialog: tests queue what a dialog should do, then open it, and the object
 * names of the dialogs shown collect in dialogs.dialogs. Results are read back by serialising the
 * grid with GridSettingsToXML and parsing the text into a GridLayout.
 */
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "tests/data/grid/TestForm.h"
#include "data/ui/grid/ColorSwatch.h"
#include "data/ui/grid/GridLayoutApply.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "data/ui/grid/UListActions.h"
#include "platform/grid/GridView.h"
#include "platform/ui/DialogRunner.h"
#include <QLineEdit>
#include <QPushButton>

namespace {

// The grid font is Times New Roman 10 with colour 0. SUPPLIER asks for check boxes and one extra
// button, actDelete. SUMMA uses Arial 12 with colour 255. IS_PAID uses the grid font.
const char *kLayout = "<DBGridEh1 РазмерШрифта='10' Шрифт='Times New Roman' Цвет_шрифта='0'>"
                      "<Column_0><Наименование_поля>SUPPLIER</Наименование_поля><Заголовок>Поставщик</Заголовок>"
                      "<Шрифт>Times New Roman</Шрифт><Размер_шрифта>10</Размер_шрифта><Чекбоксы_в_колонке>1</Чекбоксы_в_колонке>"
                      "<Доп_Кнопки><actDelete/></Доп_Кнопки></Column_0>"
                      "<Column_1><Наименование_поля>SUMMA</Наименование_поля><Шрифт>Arial</Шрифт>"
                      "<Размер_шрифта>12</Размер_шрифта><Цвет_шрифта>255</Цвет_шрифта></Column_1>"
                      "<Column_2><Наименование_поля>IS_PAID</Наименование_поля><Шрифт>Times New Roman</Шрифт>"
                      "<Размер_шрифта>10</Размер_шрифта></Column_2></DBGridEh1>";

// The dialog fake is declared first, so it exists before the editor and form are built and is
// destroyed after them. g points at the grid that form owns.
struct GridEditorTest : ::testing::Test
{
    ui::ScopedDialogFake dialogs;
    TfrmEditTableProperties editor;
    TfrmTestDocs form;
    grid::DataGrid *g = form.DBGridEh1;

    void SetUp() override { editor.ApplyGridSettings(form.mnuConfig, QString::fromUtf8(kLayout), g); }
    void openEditor() { form.mnuConfig->findChild<QAction *>("miGridEditor")->trigger(); }
    // Parses the editor's serialisation of the grid and dereferences it directly, so the test
    // relies on that text always parsing.
    GridLayout stored() { return *grid::layoutFromXml(editor.GridSettingsToXML(g)); }
    template <class T>
    static T *child(QDialog &d, const char *name)
    {
        return d.findChild<T *>(name);
    }
};

// Rows of TblMemColumnsParams mirror the columns in layout order. NUM_COLUMN is 2 for the second
// row, so numbering starts at 1. ADDITIONAL_BUTTONS wraps the names in commas (",actDelete,"), and
// COUNT_EDIT_BUTTONS counts them. Accepting without edits must give back the same XML.
TEST_F(GridEditorTest, ShowsTheLayoutAndAppliesItUnchanged)
{
    const QString before = editor.GridSettingsToXML(g);
    dialogs.accept([&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Редактор свойств таблицы");
        EXPECT_EQ(child<QSpinBox>(d, "seFontSize")->value(), 10);
        EXPECT_EQ(child<QComboBox>(d, "cbFont")->currentText(), "Times New Roman");
        EXPECT_FALSE(child<QCheckBox>(d, "cbDoubleHeight")->isChecked());
        const auto &rows = editor.TblMemColumnsParams()->rows();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[1].NUM_COLUMN, 2);
        EXPECT_EQ(rows[1].COLOR_FONT, 255);
        EXPECT_EQ(rows[0].COUNT_EDIT_BUTTONS, 1);
        EXPECT_EQ(rows[0].ADDITIONAL_BUTTONS, ",actDelete,");
        EXPECT_EQ(rows[2].ADDITIONAL_BUTTONS, "");
    });
    openEditor();
    EXPECT_EQ(dialogs.dialogs, QStringList({"frmEditTableProperties"}));
    EXPECT_EQ(editor.GridSettingsToXML(g), before);
}

// The stored layout asks for check boxes on SUPPLIER, but the editor turns them off for a text
// field. IS_PAID has no check-box element, so it takes the reader's default of on and keeps it as
// an integer field.
TEST_F(GridEditorTest, CheckBoxesStayOffOnTextFields)
{
    dialogs.accept([&](QDialog &) {
        const auto &rows = editor.TblMemColumnsParams()->rows();
        EXPECT_FALSE(rows[0].CHECK_BOXES); // SUPPLIER is text
        EXPECT_TRUE(rows[2].CHECK_BOXES);  // IS_PAID is an integer flag
    });
    openEditor();
    EXPECT_FALSE(stored().columns[0].checkBoxes);
}

TEST_F(GridEditorTest, GridFontChangesReachOnlyColumnsStillOnTheOldFont)
{
    dialogs.accept([&](QDialog &d) {
        // Only columns whose font matches the old grid font follow the change. Columns 0 and 2 are
        // on Times New Roman and move to Liberation Sans; column 1 stays on Arial.
        child<QComboBox>(d, "cbFont")->setCurrentText("Liberation Sans");
        child<QSpinBox>(d, "seFontSize")->setValue(12);
        child<QSpinBox>(d, "seFontSize")->setValue(14);
    });
    openEditor();
    const GridLayout l = stored();
    EXPECT_EQ(l.fontName, "Liberation Sans");
    EXPECT_EQ(l.fontSize, 14);
    EXPECT_EQ(l.columns[0].fontName, "Liberation Sans");
    EXPECT_EQ(l.columns[1].fontName, "Arial");
    EXPECT_EQ(l.columns[2].fontName, "Liberation Sans");
    // 10 -> 12 carried columns 0 and 2, and also column 1 (already 12); 12 -> 14 all of them.
    EXPECT_EQ(l.columns[0].fontSize, 14);
    EXPECT_EQ(l.columns[1].fontSize, 14);
    EXPECT_EQ(l.columns[2].fontSize, 14);
}

// Each swatch click opens a colour dialog, so its answer is queued just before the click. The new
// font colour reaches column 0, which had the old grid colour 0, but not column 1, which had 255.
TEST_F(GridEditorTest, FontColourCarriesOverAndTitleClicksFillEveryRow)
{
    dialogs.accept([&](QDialog &d) {
        dialogs.accept([](QDialog &c) { static_cast<QColorDialog &>(c).setCurrentColor(QColor(0, 128, 0)); });
        child<ColorSwatch>(d, "pnlFontColor")->click();
        EXPECT_EQ(child<ColorSwatch>(d, "pnlFontColor")->winColor(), 0x008000);
        const auto &rows = editor.TblMemColumnsParams()->rows();
        EXPECT_EQ(rows[0].COLOR_FONT, 0x008000);
        EXPECT_EQ(rows[1].COLOR_FONT, 255);
        dialogs.accept([](QDialog &c) { static_cast<QColorDialog &>(c).setCurrentColor(QColor(0xC0, 0xC0, 0xC0)); });
        child<ColorSwatch>(d, "pnlEvenRows")->click();
        // "Шрифт|Наименование" title: every row takes the font box's name.
        child<QComboBox>(d, "cbFont")->blockSignals(true);
        child<QComboBox>(d, "cbFont")->setCurrentText("Liberation Mono");
        child<QComboBox>(d, "cbFont")->blockSignals(false);
        emit editor.gridColumns->titleClicked(7);
        emit editor.gridColumns->titleClicked(8); // "Шрифт|Цвет"
    });
    openEditor();
    EXPECT_EQ(dialogs.dialogs, QStringList({"frmEditTableProperties", "dlgColor", "dlgColor"}));
    const GridLayout l = stored();
    EXPECT_EQ(l.fontColor, 0x008000);
    EXPECT_EQ(l.evenRowColor, 0xC0C0C0);
    for (const GridColumnLayout &c : l.columns) {
        EXPECT_EQ(c.fontName, "Liberation Mono");
        EXPECT_EQ(c.fontColor, 0x008000);
    }
}

// The list dialog shows the form's actions by text, ticked from the row's ADDITIONAL_BUTTONS.
// Unticking the only one leaves "," with a count of 0. Ticking item 1 and then item 0 still stores
// them in list order. A rejected list leaves row 2 unchanged.
TEST_F(GridEditorTest, ActionsListAsStored)
{
    dialogs.accept([&](QDialog &) {
        editor.gridColumns->setCurrentRow(0);
        dialogs.accept([](QDialog &list) {
            auto *items = list.findChild<QListWidget *>("clbActions");
            ASSERT_EQ(items->count(), 2);
            EXPECT_EQ(items->item(0)->text(), "Печать");
            EXPECT_EQ(items->item(0)->checkState(), Qt::Unchecked);
            EXPECT_EQ(items->item(1)->text(), "Удалить");
            EXPECT_EQ(items->item(1)->checkState(), Qt::Checked);
            items->item(1)->setCheckState(Qt::Unchecked);
        });
        editor.actEditButtons->trigger();
        EXPECT_EQ(editor.TblMemColumnsParams()->rows()[0].ADDITIONAL_BUTTONS, ",");
        EXPECT_EQ(editor.TblMemColumnsParams()->rows()[0].COUNT_EDIT_BUTTONS, 0);
        editor.gridColumns->setCurrentRow(2);
        dialogs.accept([](QDialog &list) {
            auto *items = list.findChild<QListWidget *>("clbActions");
            items->item(1)->setCheckState(Qt::Checked);
            items->item(0)->setCheckState(Qt::Checked);
        });
        editor.actEditButtons->trigger();
        EXPECT_EQ(editor.TblMemColumnsParams()->rows()[2].ADDITIONAL_BUTTONS, ",actPrint,actDelete,");
        EXPECT_EQ(editor.TblMemColumnsParams()->rows()[2].COUNT_EDIT_BUTTONS, 2);
        dialogs.reject();
        editor.actEditButtons->trigger();
        EXPECT_EQ(editor.TblMemColumnsParams()->rows()[2].COUNT_EDIT_BUTTONS, 2);
    });
    openEditor();
    const QString xml = editor.GridSettingsToXML(g);
    // An empty button list is written as an empty element. The stored names bind back to the
    // form's own action objects.
    EXPECT_TRUE(xml.contains("<Доп_Кнопки/>")) << xml.toStdString();
    const GridLayout l = stored();
    EXPECT_TRUE(l.columns[0].buttons.isEmpty());
    EXPECT_EQ(l.columns[2].buttons, QStringList({"actPrint", "actDelete"}));
    EXPECT_EQ(g->column(2).buttons[0].action, form.actPrint);
}

// Edits made in the dialog before Cancel must not reach the grid, so the XML matches what it was
// before.
TEST_F(GridEditorTest, CancelChangesNothing)
{
    const QString before = editor.GridSettingsToXML(g);
    dialogs.script({[&](QDialog &d) {
                        child<QCheckBox>(d, "cbDoubleHeight")->setChecked(true);
                        child<QSpinBox>(d, "seFontSize")->setValue(20);
                        child<QPushButton>(d, "btnCancel")->click();
                    },
                    std::nullopt});
    openEditor();
    EXPECT_EQ(editor.GridSettingsToXML(g), before);
}

TEST_F(GridEditorTest, ApplyButtonPostsTheRowBeingEdited)
{
    dialogs.script({[&](QDialog &d) {
                        // Cell (1, 1) is the title of the second row, SUMMA. The editor's
                        // QLineEdit may be the index widget itself or a child of it, so both are
                        // tried.
                        grid::GridView *view = editor.gridColumns->view();
                        const QModelIndex title = view->model()->index(1, 1);
                        view->setCurrentIndex(title);
                        view->edit(title);
                        auto *line = view->indexWidget(title)->findChild<QLineEdit *>();
                        if (!line)
                            line = qobject_cast<QLineEdit *>(view->indexWidget(title));
                        ASSERT_NE(line, nullptr);
                        line->setText("Итого|Сумма");
                        child<QCheckBox>(d, "cbDoubleHeight")->setChecked(true);
                        child<QPushButton>(d, "btnApply")->click();
                    },
                    std::nullopt});
    // Apply commits the cell still being edited. The typed title reaches column 1, double height
    // gives a row height setting of 22, and menu item 1 shows the title's last level, Сумма.
    openEditor();
    EXPECT_EQ(g->column(1).title, "Итого|Сумма");
    EXPECT_EQ(g->rowHeightSetting(), 22);
    EXPECT_EQ(form.mnuConfig->actions().at(1)->text(), "Сумма");
}

// A screen's own GridSettings object, once applied to the menu, still opens the program-wide
// editor, the fixture's editor, and the size chosen there reaches the grid font.
TEST_F(GridEditorTest, AScreensOwnSettingsObjectOpensTheProgramEditor)
{
    GridSettings screenSettings;
    screenSettings.ApplyGridSettings(form.mnuConfig, std::nullopt, g);
    ASSERT_EQ(frmEditTableProperties, &editor);
    dialogs.accept([&](QDialog &d) { child<QSpinBox>(d, "seFontSize")->setValue(14); });
    form.mnuConfig->findChild<QAction *>("miGridEditor")->trigger();
    EXPECT_EQ(dialogs.dialogs, QStringList({"frmEditTableProperties"}));
    EXPECT_EQ(grid::fontPointSize(g->gridFont()), 14);
}

// A menu that was never given to ApplyGridSettings has no grid, so asking to open the editor from
// it shows no dialog.
TEST_F(GridEditorTest, MenuWithoutItsGridOpensNothing)
{
    QMenu stray(&form);
    QAction *open = stray.addAction("Настройка таблицы");
    editor.settings().OpenGridEditor(open);
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
}

}
