/*
 * Declares the goods work form: a tab widget with sales, card-file and defectura pages, their
 * search edits, print menus and two data grids, and the transaction and three statements whose
 * results feed the two StockRowsModel members. Product movement is shown through a
 * TfrmProductMovement that the constructor receives rather than builds, and the refresh methods
 * reload the card file, the sales list or the active page.
 */
#pragma once
#include "data/stock/StockRowsModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "workplace/shared/WorkForm.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class TfrmProductMovement;
namespace grid {
class DataGrid;
}
namespace report {
class Report;
}

// "Товары": the sales journal, the card file and its product movement.
class TfrmTovars final : public TWorkForm
{
    Q_OBJECT
public:
    TfrmTovars(fb::Attachment &db, TfrmProductMovement *movement, QWidget *parent = nullptr);

    void FormShow() override;
    void FormHide() override;

    void refreshKartoteka();
    void refreshSales();
    void refreshActive();
    void TimerFindTimer();
    void btnMovementClick();
    // Esc in either search edit.
    void resetKartotekaSearch();
    // The sales dates; a cleared one sets no bound.
    void setSalesDates(const QDate &from, const QDate &to);

    QTabWidget *pcTovars;
    QWidget *tsSales, *tsKartoteka, *tsDefectura;
    QDateEdit *dtFrom, *dtTo;
    QCheckBox *cbEnded; // "Окончившиеся товары"
    QLineEdit *edtFindSales;
    QToolButton *btnPrintSales;
    QMenu *mnuPrintSales;
    QLineEdit *edtFindKartoteka;
    QCheckBox *cbInStock; // "В наличии"
    QPushButton *btnMovement;
    QToolButton *btnPrintKartoteka;
    QMenu *mnuPrintKartoteka;
    grid::DataGrid *DBGridEhKartoteka, *DBGridEhSales;
    QMenu *mnuConfig, *mnuConfigSales;
    QTimer *TimerFind;
    report::Report *frxReport1;

    fb::Transaction TrKartoteka;
    fb::Statement SQLKartoteka;
    fb::Statement SQLSales;
    fb::Statement SQLMovements;
    StockRowsModel kartoteka;
    StockRowsModel sales;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSales();
    void buildKartoteka();
    void openScreen();
    QDate dateOf(const QDateEdit *edit) const;

    // Only a pointer: the movement window is created by the caller and passed to the constructor.
    TfrmProductMovement *movement_;
    bool loading_ = false;
};
