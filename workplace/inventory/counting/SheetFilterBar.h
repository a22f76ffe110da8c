#pragma once
#include "data/inventory/counting/SheetFilter.h"

#include <QTimer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;

// The filter row above the stock-count sheet: the filter edit, the extra filter by price
// or series, the view button and the buttons of the list. A change of an edit asks for
// the filter after a pause (Timer1); Enter, the kind, the view and the clear button at once.
class SheetFilterBar final : public QWidget
{
    Q_OBJECT
public:
    explicit SheetFilterBar(QWidget *parent = nullptr);

    counting::SheetFilterInput input() const;
    // The pause after an edit before the filter runs (5000 ms).
    void setDebounceInterval(int ms) { Timer1.setInterval(ms); }
    bool filterPending() const { return Timer1.isActive(); }
    // Focus to the filter edit with its text selected.
    void focusFilter();

    void btnClearFilterClick();
    void ChangeTypeView(int tag);

    QLineEdit *edtFilter;
    QLineEdit *edtFilterByPrice;
    QComboBox *cbTypeDopFilter;
    QToolButton *btnClearFilter;
    QToolButton *btnUpdateList;
    QToolButton *sbCalcedView;
    QMenu *mnuCalcedView;
    QToolButton *sSpeedButton1; // "С=0"
    QToolButton *sSpeedButton3; // "С=П"
    QTimer Timer1;

signals:
    // The filter should run now.
    void filterRequested();
    // Enter in the filter edit, after the filter has run.
    void filterEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filterNow();
    bool filterKey(int key);
    bool extraKey(int key);
    int viewTag_ = 0;
};
