/*
 * Declares the table-properties dialog, its public controls and the global pointer to the first
 * instance. The dialog also owns the GridSettings object, and its GridSettingsToXML and
 * ApplyGridSettings members only forward to it. This lets callers holding frmEditTableProperties
 * run layout operations without opening the dialog. The controls are created once by buildControls
 * during construction. The private previous-value fields and filling_ tie FormShow to the font
 * slots.
 */
#pragma once
#include <QDialog>
#include <QPointer>
#include <optional>

#include "data/grid/ColumnParamsModel.h"
#include "data/ui/grid/GridSettings.h"

class ColorSwatch;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class TfrmListActions;

// "Редактор свойств таблицы": edits a grid's whole layout at once. The same
// object carries the layout operations every managed grid uses (GridSettings),
// so screens call ApplyGridSettings and GridSettingsToXML through it.
class TfrmEditTableProperties final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditTableProperties(QWidget *parent = nullptr);
    ~TfrmEditTableProperties() override;

    // Gives direct access to the shared GridSettings, which holds the current grid and last layout
    // text.
    GridSettings &settings() { return settings_; }
    QString GridSettingsToXML(grid::DataGrid *grid = nullptr, QStringList *lines = nullptr) { return settings_.GridSettingsToXML(grid, lines); }
    void ApplyGridSettings(QMenu *menu, const std::optional<QStringList> &layout, grid::DataGrid *grid = nullptr)
    {
        settings_.ApplyGridSettings(menu, layout, grid);
    }
    void ApplyGridSettings(QMenu *menu, const QString &layoutText, grid::DataGrid *grid = nullptr) { settings_.ApplyGridSettings(menu, layoutText, grid); }

    // "Настройка таблицы": edits the grid of `menu` modally and applies the result.
    void OpenGridEditor(QMenu *menu, grid::DataGrid *grid);

    // The rows model is a QObject child of the dialog, so the dialog deletes it.
    ColumnParamsModel *TblMemColumnsParams() const { return columns_; }
    TfrmListActions *listActions() const { return listActions_; }

    // These widget pointers are set in the constructor through buildControls and stay valid for
    // the dialog's lifetime.
    QGroupBox *gbCommon;
    QCheckBox *cbDoubleHeight;
    QSpinBox *seFontSize;
    QComboBox *cbFont;
    ColorSwatch *pnlFontColor;
    ColorSwatch *pnlEvenRows;
    ColorSwatch *pnlOddRows;
    QGroupBox *gbColumns;
    grid::DataGrid *gridColumns;
    QPushButton *btnApply;
    QPushButton *btnCancel;
    QAction *actEditButtons;

private:
    void buildControls();
    void declareEditorColumns(const QStringList &fieldNames);
    void FormShow();
    GridLayout layoutOfControls() const;
    void postPendingEdit();
    void onFontSizeChanged(int size);
    void onFontNameChanged(const QString &name);
    void onFontColorChosen(int color);
    void onTitleClicked(int column);
    void editButtons();

    GridSettings settings_;
    ColumnParamsModel *columns_;
    TfrmListActions *listActions_;
    // A QPointer becomes null if the form is destroyed, and TfrmListActions::actionsOf then yields
    // no actions.
    QPointer<QWidget> actionSource_;
    // The common font name, size and colour last carried over to the rows. The defaults 10 and 0
    // are replaced by FormShow before any carry-over runs.
    QString previousFontName_;
    int previousFontSize_ = 10;
    int previousFontColor_ = 0;
    // True only while FormShow is filling the controls.
    bool filling_ = false;
};

// Points to the first dialog constructed, or null after it is destroyed.
extern TfrmEditTableProperties *frmEditTableProperties;
