#pragma once
#include "data/printlist/PrintListTable.h"
#include "platform/db/Statement.h"

#include <QDialog>
#include <functional>

class QToolButton;
namespace fb {
class Attachment;
class Transaction;
}
namespace grid {
class DataGrid;
}
namespace report {
class Report;
}

// What the print list reads of the settings form.
struct ListToPrintLinks
{
    std::function<QString()> orgName;          // "Наименование организации"
    std::function<QString()> etiketkaTemplate; // "Печатная форма этикеток"
    std::function<QString()> cennikTemplate;   // "Печатная форма ценников"
    std::function<QString()> stelagTemplate;   // "Печатная форма стелажек"
};

// "Список для печати": the print queue with the number of copies of each line,
// printed as labels, price tags or shelf labels.
class TfrmListToPrint final : public QDialog
{
    Q_OBJECT
public:
    // db and Tr: the data module's connection and default transaction.
    TfrmListToPrint(fb::Attachment &db, fb::Transaction &Tr, QWidget *parent = nullptr);

    void setLinks(ListToPrintLinks links) { links_ = std::move(links); }
    int showModal();

    // Reloads the list from the queue (run on every show).
    void FormShow();
    void btnClearClick();
    // Prints (preview) or designs through one of the three templates.
    void printBy(QToolButton *button);
    void designBy(QToolButton *button);
    void FillPrintTable();

    PrintListTable TblList;
    QToolButton *btnQnt0, *btnQnt1, *btnMinus1, *btnPlus1, *btnClear;
    QToolButton *btnEtiketki, *btnCenniki, *btnStelag;
    grid::DataGrid *DBGridEh1;
    report::Report *frxReport1;
    fb::Statement SQLList;
    fb::Statement SQLClear;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void counts(const std::function<void()> &change);
    // The template file of a print button; empty after the missing-template message.
    QString templateOf(QToolButton *button);
    // Loads the button's template into the report; false after the message
    // that it is missing or broken, and that `notDone` was not done.
    bool loadTemplateOf(QToolButton *button, const QString &notDone);

    fb::Transaction &Tr_;
    ListToPrintLinks links_;
};
