#pragma once
#include "data/inventory/InventoryOptions.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TfrmDBOpening;
struct StockCountStartSteps;

// The start dialog of a stock count ("Начать инвентаризацию"), also used for the
// options of the running count. Its check boxes hold the count's options for
// the counting as long as the program runs.
class TfrmStartInventarization final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStartInventarization(QWidget *parent = nullptr);

    // Sources enabled, catalogue button hidden, start captions.
    void prepareForStart();
    // Sources disabled, catalogue button shown, option captions.
    void prepareForParams();

    InventoryOptions options() const;
    // As the header read sets the dialog: rbFromFile keeps its state for source 0.
    void setOptions(const InventoryOptions &options);
    QString fileName() const;
    bool updateCatalogue() const;

    // lblInfo for the checked source.
    void showSourceInfo();

    QRadioButton *rbFromFile;
    QRadioButton *rbFromBase;
    QRadioButton *rbFromServer;
    QRadioButton *rbEmpty;
    QLineEdit *edtLoadFromFile;
    QCheckBox *cbZaprosQnt;
    QCheckBox *cbFindPrihod;
    QCheckBox *cbAddFoundedTovar;
    QCheckBox *cbLoadFromPrihod;
    QCheckBox *cbUpdateESN;
    QPushButton *btnUpdateEtalonNames;
    QLabel *lblInfo;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

// The explanation of a source, three lines as lblInfo shows them.
QString sourceInfoText(SheetSource source);

// The progress window of a stock-count start: a database-opening window made for
// the start and freed with this object, which also clears the shared reference.
class StockCountStartProgress
{
public:
    StockCountStartProgress();
    ~StockCountStartProgress();
    StockCountStartProgress(const StockCountStartProgress &) = delete;
    StockCountStartProgress &operator=(const StockCountStartProgress &) = delete;

    // The label and progress 0; the window shown with its own hiding timer stopped.
    void show(const QString &label);
    void hide();
    // The start's attempt and waiting labels, and the window hidden once the
    // spreadsheet has loaded.
    void attach(StockCountStartSteps &steps);

    TfrmDBOpening *window() const { return window_; }

private:
    TfrmDBOpening *window_;
};

// Runs a catalogue reload under "Загрузка эталонного справочника": in the window
// of a start when one is open, else in a window of its own freed afterwards.
void runWithCatalogueProgress(const std::function<void()> &load);
