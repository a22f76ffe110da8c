#pragma once
#include "data/stock/GoodsPickerRows.h"
#include "data/stock/StockLookup.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;
class QMenu;
class QTabWidget;
class SettingsStore;
namespace grid {
class DataGrid;
}

// What the goods picker uses of the rest of the program.
struct FindTovarLinks
{
    // Runs the stock search for a text (DeskServices::stockLookup) and answers its list.
    std::function<const StockRowsModel *(const QString &text)> searchStock;
    SettingsStore *settings = nullptr; // window placement
    QString computerName;
    // Index of the settings form's "Истекающий срок годности старше" (0: one month).
    std::function<int()> expiryPeriodIndex;
};

// "Подбор товара": one stock line and a quantity chosen from a goods search.
// Callers prepare() it, run it modally and act when SelectedQuantity is above 0.
class TfrmFindTovar final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFindTovar(QWidget *parent = nullptr);

    void setLinks(FindTovarLinks links) { links_ = std::move(links); }

    // The search text, a copy of the search result, both results cleared.
    void prepare(const QString &searchText, const StockRowsModel &rows);
    // Shows the window modally (through the dialog runner).
    int showModal();
    // prepare(), then the window shown: the chosen stock line and quantity, none
    // when nothing was chosen.
    std::optional<stock::StockPick> chooseFrom(const QString &searchText, const StockRowsModel &rows);
    // The stock search for the text offered for a choice: the chosen stock line, 0
    // when nothing was chosen.
    int chooseFromSearch(const QString &text);

    void edtFindEnter(); // the search of the window itself
    QString placementSection() const;

    int SelectedStockLineId = 0;
    double SelectedQuantity = 0;

    QLineEdit *edtFind;
    QTabWidget *pcTovars;
    grid::DataGrid *DBGridEh1;
    QMenu *mnuConfig;
    GoodsPickerRows TblMemSelected;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void gridEnter();
    void choose(int stockLineId, double quantity);
    bool isInsideGrid(QObject *object) const;

    FindTovarLinks links_;
};
