#pragma once
#include "data/webservice/BarcodeVariants.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace fb {
class Attachment;
class Transaction;
}

// "Поиск": picks a trade name or a maker from the local catalogue, or a trade name
// from the web service's full catalogue (makers have no server page: it gives trade names).
class TfrmFind : public QDialog
{
    Q_OBJECT
public:
    using ServerSearch = std::function<QList<webservice::ServerName>(const QString &)>;

    TfrmFind(fb::Attachment &db, fb::Transaction &tr, QWidget *parent = nullptr, ServerSearch serverSearch = webservice::findServerNames);

    bool PickTradeNames = true;
    bool PickManufacturers = false;
    QString PickedName;
    int PickedServerId = 0;

    QLineEdit *edtFind;

    // The local search (Timer1Timer); also run by Enter and on showing.
    void searchLocal();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pageChanged(int index);
    void confirm();

    fb::Attachment &db_;
    fb::Transaction &tr_;
    ServerSearch serverSearch_;
    QTabWidget *sPageControl1;
    QWidget *tsLocal;
    QWidget *tsServer;
    QTableWidget *gridLocal;
    QTableWidget *gridServer;
    QPushButton *btnOk;
    QTimer *Timer1;
    QList<webservice::ServerName> local_;
    QList<webservice::ServerName> server_;
};
