#pragma once
#include "data/inventory/InventoryOptions.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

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
QString SourceInfoText(SheetSource source);
