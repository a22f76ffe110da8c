#pragma once
#include "workplace/portion/PortionSplit.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// "Выбрать фасовку": a line's quantity entered as a number of units of its pack.
// The caller fills it (pack size, unit count), runs it and reads the split after OK.
class TfrmSetFasovka final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetFasovka(QWidget *parent = nullptr);

    // The caller's part of the contract: the goods, the pack size (above 1) and the
    // unit count; the split labels follow the unit edit.
    void fill(const QString &tradeName, const QString &fabrName, int units, int packSize);
    // The unit edit's number (0 when none) split by the pack size.
    PortionSplit result() const;

    void edtFasovkaChange();
    // True when the key is dropped: only digits and Backspace reach the unit edit.
    bool edtFasovkaKeyPress(const class QKeyEvent &event) const;

    QLabel *lblTradeName;
    QLabel *lblFabrName;
    QLineEdit *edtFasovka;
    QLabel *lblFasovka; // "/" and the pack size; the pack size in its Tag
    QLabel *lblIntegerPart;
    QLabel *lblTopPart;
    QLabel *lblDownPart;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override; // FormShow
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int packSize() const;
    int units() const;
};

// Runs the portion dialog for a line of packSize units a pack holding `units` units;
// the split after OK, nothing after Cancel or for a pack size of 1 and less.
std::optional<PortionSplit> askPortion(QWidget *parent, const QString &tradeName, const QString &fabrName, int units, int packSize);
