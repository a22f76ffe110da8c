#pragma once
#include <QDialog>
#include <QList>

class QAction;
class QListWidget;
class QPushButton;

// "Доступные действия": picks the screen actions a column shows as buttons.
class TfrmListActions final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmListActions(QWidget *parent = nullptr);
    ~TfrmListActions() override;

    // Lists the actions of `form`, checked where ",name," occurs in
    // `commaList`. On "Применить" the list becomes "," + each checked name
    // and ",", `count` the number checked, and the answer is true.
    bool execute(const QObject *form, QString &commaList, int &count);

    // The actions a form offers for buttons, in component order.
    static QList<QAction *> actionsOf(const QObject *form);

    QListWidget *clbActions;
    QPushButton *btnApply;
    QPushButton *btnCancel;
};

extern TfrmListActions *frmListActions;
