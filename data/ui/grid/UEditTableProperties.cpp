/*
 * A modal dialog that edits a grid's whole layout: the common font and row colours sit in the
 * upper group, and each grid column is one editable row of a ColumnParamsModel shown by
 * gridColumns. OpenGridEditor drives it in this order. It rebuilds the editor columns for the
 * target grid's fields and has GridSettings serialise the grid. FormShow then loads that layout
 * into the controls, and on acceptance layoutOfControls turns the controls back into XML for
 * ApplyGridSettings. A change to the common font name, size or colour is carried over to every row
 * that still holds the previous common value.
 */
#include "data/ui/grid/UEditTableProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "data/ui/grid/ColorSwatch.h"
#include "data/ui/grid/GridLayoutApply.h"
#include "data/ui/grid/UListActions.h"
#include "platform/grid/FieldInfo.h"
#include "platform/grid/GridView.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/NamedWidget.h"

// Set by the first dialog constructed and cleared by that dialog's destructor.
TfrmEditTableProperties *frmEditTableProperties = nullptr;

namespace {

// Fallback used when a layout names a font the combo does not list.
const QString kDefaultFont = QStringLiteral("Times New Roman");

// Returns the system font families, with kDefaultFont added in front when it is missing. This way
// the combo and the font pick list can always select the fallback.
QStringList installedFonts()
{
    QStringList families = QFontDatabase::families();
    if (!families.contains(kDefaultFont))
        families.prepend(kDefaultFont);
    return families;
}

// position is zero-based and NUM_COLUMN one-based, so the third column shows 3. CHECK_BOXES is set
// only when the layout asks for it and grid::fieldShowsCheckBoxes also agrees for that field of
// the model. The button count and comma list both come from c.buttons.
ColumnParamsRow rowOfColumn(int position, const GridColumnLayout &c, const QAbstractItemModel *model)
{
    ColumnParamsRow r;
    r.NUM_COLUMN = position + 1;
    r.CAPTION_COLUMN = c.titleOrField();
    r.NAME_FIELD = c.fieldName;
    r.DISPLAY_FORMAT = c.format;
    r.VISIBLE_COLUMN = c.visible;
    r.WIDTH_COLUMN = c.width;
    r.IS_READ_ONLY = c.readOnly;
    r.NAME_FONT = c.fontName;
    r.COLOR_FONT = c.fontColor;
    r.SIZE_FONT = c.fontSize;
    r.FONT_IS_BOLD = c.bold;
    r.FONT_IS_ITALIC = c.italic;
    r.SUM_BY_COLUMN = c.sum;
    r.CHECK_BOXES = c.checkBoxes && grid::fieldShowsCheckBoxes(model, c.fieldName, c.checkBoxes);
    r.COUNT_EDIT_BUTTONS = int(c.buttons.size());
    r.ADDITIONAL_BUTTONS = grid::buttonNamesToCommaList(c.buttons);
    return r;
}

// Reverse of rowOfColumn. NUM_COLUMN and COUNT_EDIT_BUTTONS are not read back, so a column's
// position comes only from its row order, and its buttons are rebuilt from the comma list.
GridColumnLayout columnOfRow(const ColumnParamsRow &r)
{
    GridColumnLayout c;
    c.visible = r.VISIBLE_COLUMN;
    c.fieldName = r.NAME_FIELD;
    c.title = r.CAPTION_COLUMN;
    c.format = r.DISPLAY_FORMAT;
    c.width = r.WIDTH_COLUMN;
    c.readOnly = r.IS_READ_ONLY;
    c.fontColor = r.COLOR_FONT;
    c.fontName = r.NAME_FONT;
    c.fontSize = r.SIZE_FONT;
    c.bold = r.FONT_IS_BOLD;
    c.italic = r.FONT_IS_ITALIC;
    c.checkBoxes = r.CHECK_BOXES;
    c.sum = r.SUM_BY_COLUMN;
    c.buttons = grid::buttonNamesFromCommaList(r.ADDITIONAL_BUTTONS);
    return c;
}

}

TfrmEditTableProperties::TfrmEditTableProperties(QWidget *parent)
    : QDialog(parent), columns_(new ColumnParamsModel(this)), listActions_(new TfrmListActions(this))
{
    setObjectName(QStringLiteral("frmEditTableProperties"));
    setWindowTitle(QStringLiteral("Редактор свойств таблицы"));
    buildControls();
    // Lets GridSettings open this editor for a grid's menu.
    settings_.editorOpener = [this](QMenu *menu, grid::DataGrid *g) { OpenGridEditor(menu, g); };
    if (!frmEditTableProperties)
        frmEditTableProperties = this;
}

TfrmEditTableProperties::~TfrmEditTableProperties()
{
    if (frmEditTableProperties == this)
        frmEditTableProperties = nullptr;
}

void TfrmEditTableProperties::buildControls()
{
    gbCommon = ui::named<QGroupBox>("gbCommon", QStringLiteral("Общие свойства"), this);
    cbDoubleHeight = ui::named<QCheckBox>("cbDoubleHeight", QStringLiteral("Двойная высота строки"), gbCommon);
    seFontSize = ui::named<QSpinBox>("seFontSize", gbCommon);
    // QSpinBox clamps values outside 7..46, so a stored font size of 50 is shown, and later saved,
    // as 46.
    seFontSize->setRange(7, 46);
    cbFont = ui::named<QComboBox>("cbFont", gbCommon);
    cbFont->addItems(installedFonts());
    pnlFontColor = ui::named<ColorSwatch>("pnlFontColor", gbCommon);
    pnlEvenRows = ui::named<ColorSwatch>("pnlEvenRows", gbCommon);
    pnlOddRows = ui::named<ColorSwatch>("pnlOddRows", gbCommon);
    auto *common = new QGridLayout(gbCommon);
    common->addWidget(cbDoubleHeight, 0, 0, 1, 2);
    common->addWidget(new QLabel(QStringLiteral("Размер шрифта"), gbCommon), 1, 0);
    common->addWidget(seFontSize, 1, 1);
    common->addWidget(new QLabel(QStringLiteral("Шрифт"), gbCommon), 2, 0);
    common->addWidget(cbFont, 2, 1);
    common->addWidget(new QLabel(QStringLiteral("Цвет шрифта"), gbCommon), 0, 2);
    common->addWidget(pnlFontColor, 0, 3);
    common->addWidget(new QLabel(QStringLiteral("Четные строки"), gbCommon), 1, 2);
    common->addWidget(pnlEvenRows, 1, 3);
    common->addWidget(new QLabel(QStringLiteral("Нечетные строки"), gbCommon), 2, 2);
    common->addWidget(pnlOddRows, 2, 3);

    gbColumns = ui::named<QGroupBox>("gbColumns", QStringLiteral("Параметры колонок таблицы"), this);
    gridColumns = ui::named<grid::DataGrid>("gridColumns", gbColumns);
    gridColumns->setModel(columns_);
    (new QVBoxLayout(gbColumns))->addWidget(gridColumns);

    actEditButtons = new QAction(QStringLiteral("Доп. кнопки"), this);
    actEditButtons->setObjectName(QStringLiteral("actEditButtons"));
    btnApply = ui::named<QPushButton>("btnApply", QStringLiteral("Применить изменения"), this);
    btnCancel = ui::named<QPushButton>("btnCancel", QStringLiteral("Отменить изменения"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbCommon);
    layout->addWidget(gbColumns, 1);
    layout->addLayout(buttons);
    resize(1000, 560);
    // Gives the editor its columns before any grid is opened; the field pick list stays empty
    // until OpenGridEditor passes real field names.
    declareEditorColumns({});

    // A cell still being edited is committed first, so its value reaches columns_ before accept
    // ends runModal and layoutOfControls reads the rows.
    connect(btnApply, &QPushButton::clicked, this, [this] {
        postPendingEdit();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(seFontSize, &QSpinBox::valueChanged, this, &TfrmEditTableProperties::onFontSizeChanged);
    connect(cbFont, &QComboBox::currentTextChanged, this, &TfrmEditTableProperties::onFontNameChanged);
    connect(pnlFontColor, &ColorSwatch::colorChosen, this, &TfrmEditTableProperties::onFontColorChosen);
    connect(gridColumns, &grid::DataGrid::titleClicked, this, &TfrmEditTableProperties::onTitleClicked);
    connect(actEditButtons, &QAction::triggered, this, &TfrmEditTableProperties::editButtons);
}

void TfrmEditTableProperties::declareEditorColumns(const QStringList &fieldNames)
{
    using F = ColumnParamsModel;
    struct Def
    {
        int field;
        const char *title;
        int width;
        bool check;
    };
    const Def defs[] = {
        {F::NumColumn, "№ п/п", 40, false},         {F::CaptionColumn, "Заголовок", 160, false},     {F::NameField, "Поле данных", 120, false},
        {F::DisplayFormat, "Формат", 80, false},    {F::VisibleColumn, "Видимость", 80, true},       {F::WidthColumn, "Ширина", 56, false},
        {F::IsReadOnly, "Только чтение", 64, true}, {F::NameFont, "Шрифт|Наименование", 130, false}, {F::ColorFont, "Шрифт|Цвет", 44, false},
        {F::SizeFont, "Шрифт|Размер", 52, false},   {F::FontIsBold, "Стиль|Жирный", 64, true},       {F::FontIsItalic, "Стиль|Курсив", 64, true},
        {F::CheckBoxes, "Флажки", 64, true},        {F::SumByColumn, "Сумма по колонке", 64, true},  {F::CountEditButtons, "Доп. кнопки", 80, false},
    };
    QList<grid::Column> cols;
    for (const Def &d : defs) {
        grid::Column c = grid::column(ColumnParamsModel::fieldName(d.field), QString::fromUtf8(d.title), d.width);
        c.checkBoxes = d.check;
        // These three cells cannot be typed into. Font colour changes through the colour swatch or
        // a title click, and the button count changes through the actEditButtons dialog.
        c.readOnly = d.field == F::NumColumn || d.field == F::ColorFont || d.field == F::CountEditButtons;
        if (d.field == F::NameField)
            c.pickList = fieldNames;
        if (d.field == F::NameFont)
            c.pickList = installedFonts();
        // The button in this column runs editButtons for the current row.
        if (d.field == F::CountEditButtons)
            c.buttons = {{actEditButtons->objectName(), actEditButtons}};
        cols << c;
    }
    gridColumns->setColumns(cols);
}

void TfrmEditTableProperties::OpenGridEditor(QMenu *menu, grid::DataGrid *g)
{
    if (!g)
        return;
    // editButtons later lists the actions of this form.
    actionSource_ = GridSettings::formOfMenu(menu);
    declareEditorColumns(grid::fieldNames(g->model()));
    // FormShow reads lastLayoutText and currentGrid from settings_, so this serialisation has to
    // run before it.
    settings_.GridSettingsToXML(g);
    FormShow();
    // On rejection nothing is applied and the grid keeps its layout.
    if (ui::runModal(*this) != QDialog::Accepted)
        return;
    settings_.ApplyGridSettings(menu, grid::layoutToXml(layoutOfControls()), settings_.currentGrid());
}

void TfrmEditTableProperties::FormShow()
{
    // Text that does not parse gives a default GridLayout, and the controls show its values.
    const GridLayout layout = grid::layoutFromXml(settings_.lastLayoutText()).value_or(GridLayout{});
    const grid::DataGrid *g = settings_.currentGrid();
    // filling_ keeps the font slots from rewriting rows while the controls are set
    // programmatically.
    filling_ = true;
    cbDoubleHeight->setChecked(layout.doubleHeight);
    seFontSize->setValue(layout.fontSize);
    const int fontIndex = cbFont->findText(layout.fontName);
    // A font the combo does not list falls back to kDefaultFont, which installedFonts always adds.
    cbFont->setCurrentIndex(fontIndex >= 0 ? fontIndex : cbFont->findText(kDefaultFont));
    pnlFontColor->setWinColor(layout.fontColor);
    pnlEvenRows->setWinColor(layout.evenRowColor);
    pnlOddRows->setWinColor(layout.oddRowColor);
    // The previous values are taken from the controls after loading, so they are what carryOver
    // compares against, including a clamped font size.
    previousFontName_ = cbFont->currentText();
    previousFontSize_ = seFontSize->value();
    previousFontColor_ = layout.fontColor;
    QList<ColumnParamsRow> rows;
    for (int i = 0; i < layout.columns.size(); ++i)
        rows << rowOfColumn(i, layout.columns[i], g ? g->model() : nullptr);
    columns_->setRows(rows);
    filling_ = false;
    if (!rows.isEmpty())
        gridColumns->setCurrentRow(0);
}

GridLayout TfrmEditTableProperties::layoutOfControls() const
{
    GridLayout layout;
    // The layout has an empty grid name when no grid is current.
    layout.gridName = settings_.currentGrid() ? settings_.currentGrid()->objectName() : QString();
    layout.doubleHeight = cbDoubleHeight->isChecked();
    layout.fontSize = seFontSize->value();
    layout.fontName = cbFont->currentText();
    layout.fontColor = pnlFontColor->winColor();
    layout.evenRowColor = pnlEvenRows->winColor();
    layout.oddRowColor = pnlOddRows->winColor();
    for (const ColumnParamsRow &r : columns_->rows())
        layout.columns << columnOfRow(r);
    return layout;
}

// Pushes an edit still open in the column grid into its model.
void TfrmEditTableProperties::postPendingEdit() { gridColumns->view()->commitPendingEdit(); }

namespace {
// Gives `value` to every row whose field still holds the previous grid-wide
// value; the new value becomes the previous one.
template <class T>
void carryOver(ColumnParamsModel &rows, T ColumnParamsRow::*field, T &previous, const T &value)
{
    // Only rows still holding the old common value follow the change. With previous 10, rows 10,
    // 12, 10 and new value 11, the rows become 11, 12, 11 and previous becomes 11, so the row set
    // to 12 by hand keeps it.
    for (int i = 0; i < rows.rowCount(); ++i) {
        if (rows.row(i).*field == previous)
            rows.row(i).*field = value;
    }
    previous = value;
    // The view is told once, after all rows are updated.
    rows.allRowsChanged();
}
}

void TfrmEditTableProperties::onFontSizeChanged(int size)
{
    if (!filling_)
        carryOver(*columns_, &ColumnParamsRow::SIZE_FONT, previousFontSize_, size);
}

void TfrmEditTableProperties::onFontNameChanged(const QString &name)
{
    if (!filling_)
        carryOver(*columns_, &ColumnParamsRow::NAME_FONT, previousFontName_, name);
}

// Unlike the other two slots, this one has no filling_ guard.
void TfrmEditTableProperties::onFontColorChosen(int color) { carryOver(*columns_, &ColumnParamsRow::COLOR_FONT, previousFontColor_, color); }

// Clicking the title of the font name, size or colour column copies the current common value into
// every row, overwriting per-column choices. Any other title changes no row but still refreshes
// the view.
void TfrmEditTableProperties::onTitleClicked(int column)
{
    const QString field = gridColumns->column(column).fieldName;
    for (int i = 0; i < columns_->rowCount(); ++i) {
        ColumnParamsRow &r = columns_->row(i);
        if (field == ColumnParamsModel::fieldName(ColumnParamsModel::NameFont))
            r.NAME_FONT = cbFont->currentText();
        else if (field == ColumnParamsModel::fieldName(ColumnParamsModel::SizeFont))
            r.SIZE_FONT = seFontSize->value();
        else if (field == ColumnParamsModel::fieldName(ColumnParamsModel::ColorFont))
            r.COLOR_FONT = pnlFontColor->winColor();
    }
    columns_->allRowsChanged();
}

void TfrmEditTableProperties::editButtons()
{
    // A negative or out-of-range row means no column row is current, and nothing opens.
    const int row = gridColumns->currentSourceRow();
    if (row < 0 || row >= columns_->rowCount())
        return;
    ColumnParamsRow &r = columns_->row(row);
    // execute changes both fields in place only when accepted, so the row is refreshed only then.
    if (listActions_->execute(actionSource_, r.ADDITIONAL_BUTTONS, r.COUNT_EDIT_BUTTONS))
        columns_->rowChanged(row);
}
