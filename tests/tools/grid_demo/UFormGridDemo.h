#pragma once
#include <QWidget>
#include <memory>

#include "data/ui/grid/GridLayoutStore.h"

class QAction;
class QLabel;
class QMenu;
class TfrmEditTableProperties;
namespace fb {
class Dataset;
class DatasetModel;
}
namespace grid {
class DataGrid;
}

// A goods list over a dataset, as the list screens build theirs: designed columns, the
// settings menu, a cell button bound to an action, the layout loaded when
// shown and stored when hidden.
class TfrmGridDemo : public QWidget
{
    Q_OBJECT
public:
    TfrmGridDemo(fb::Attachment &db, fb::Transaction &tr, TfrmEditTableProperties &editor, const QString &computerName, QWidget *parent = nullptr);
    ~TfrmGridDemo() override;

    grid::DataGrid *DBGridEh1;
    QMenu *mnuConfig;
    QAction *actShowCard;
    QLabel *lblCurrent;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void designColumns();
    void showCard();

    fb::Dataset *goods_;
    fb::DatasetModel *goodsModel_;
    TfrmEditTableProperties &editor_;
    GridLayoutStore store_;
};
