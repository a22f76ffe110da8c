#pragma once
#include "data/inventory/InventoryOptions.h"
#include "data/inventory/counting/ScanBuffer.h"

#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class InventorySheet;
class QWidget;
namespace grid {
class DataGrid;
}

// What the counting keys need of the screen besides its grid and sheet.
struct CountingHooks
{
    std::function<InventoryOptions()> options;
    // The found-goods procedure for a barcode or a typed name.
    std::function<void(const QString &text, bool barcode)> foundGoods;
    // Focus to the filter edit with its text selected.
    std::function<void()> focusFilter;
};

// The keys of the stock-count grid and of its cell editors: the scan buffer, the Enter
// decision, Esc, Backspace, Up and Down, and the edit saved when the focus leaves the grid.
// Keys that reach the grid while an Enter is being handled (a dialog or a web-service
// wait) are held and replayed once it is done.
class CountingKeys final : public QObject
{
    Q_OBJECT
public:
    CountingKeys(grid::DataGrid *grid, InventorySheet &sheet, CountingHooks hooks, QObject *parent = nullptr);
    ~CountingKeys() override;

    const QString &scanBuffer() const { return buffer_.text(); }
    void clearScanBuffer() { buffer_.clear(); }
    bool isHandlingEnter() const { return busy_; }

    // Writes an open cell editor into the sheet (a refused value leaves the row as it was).
    // False when a refused edit was shown and its cell is being edited again.
    bool saveEdit();
    // A typed value the sheet did not take (`sheetRow`, `field`): the reason is shown and
    // the cell edited again with that value, at once from saveEdit() or else once the
    // current event is done.
    void keepRefusedEdit(int sheetRow, const QString &field, const QVariant &typed, const QString &message);
    // Closes an open cell editor without writing it.
    void abandonEdit();
    bool isEditing() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inGrid(QObject *object) const;
    bool onKey(QWidget *target, QKeyEvent *key);
    void enter();
    void locateAndCount(const QString &barcode);
    void replayHeld();
    // Shows the refused edit and opens its cell again; false when there is none.
    bool showRefusedEdit();

    QString currentField() const;
    int currentSheetRow() const;
    void selectField(const QString &field);
    void makeCurrent(int sheetRow);
    void refreshCurrent();
    bool currentEditable() const;

    grid::DataGrid *grid_;
    InventorySheet &sheet_;
    CountingHooks hooks_;
    counting::ScanBuffer buffer_;
    bool busy_ = false;
    struct HeldKey
    {
        std::unique_ptr<QKeyEvent> event;
        qint64 at = 0; // when it came
    };
    std::vector<HeldKey> held_;
    std::optional<qint64> replayedAt_;
    struct RefusedEdit
    {
        int sheetRow = -1;
        QString field;
        QVariant typed;
        QString message;
    };
    std::optional<RefusedEdit> refused_;
};
