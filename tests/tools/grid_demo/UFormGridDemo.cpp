/*
 * Builds a goods list window over DEMO_GOODS. The constructor opens the dataset, puts its model on
 * the grid and designs the columns. The show and hide events load and save the grid layout through
 * a store keyed by the computer name. The name column's cell button triggers actShowCard, whose
 * handler copies the current row's name into the label.
 */
#include "tests/tools/grid_demo/UFormGridDemo.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "tests/tools/grid_demo/DemoGoods.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

TfrmGridDemo::TfrmGridDemo(fb::Attachment &db, fb::Transaction &tr, TfrmEditTableProperties &editor, const QString &computerName, QWidget *parent)
    : QWidget(parent), DBGridEh1(new grid::DataGrid(this)), mnuConfig(new QMenu(this)), actShowCard(new QAction(QStringLiteral("Карточка товара"), this)),
      lblCurrent(new QLabel(this)), goods_(new fb::Dataset(db, tr, this)), goodsModel_(new fb::DatasetModel(goods_, this)), editor_(editor),
      store_(db, tr, computerName)
{
    setObjectName(QStringLiteral("frmGridDemo"));
    setWindowTitle(QStringLiteral("Товары"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));
    actShowCard->setObjectName(QStringLiteral("actShowCard"));
    lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(lblCurrent);
    // The dataset is opened and handed to the grid before designColumns runs, because the designed
    // columns name its fields.
    goods_->setSelectSql(QString::fromLatin1(kDemoGoodsSelect));
    goods_->open();
    DBGridEh1->setModel(goodsModel_);
    designColumns();
    connect(actShowCard, &QAction::triggered, this, &TfrmGridDemo::showCard);
    resize(1000, 600);
}

TfrmGridDemo::~TfrmGridDemo() = default;

void TfrmGridDemo::designColumns()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(10);
    DBGridEh1->setGridFont(font);
    grid::Column name = grid::column("NAME", "Товар|Наименование", 300);
    // The button is bound through the action's object name, which the constructor sets before this
    // runs.
    name.buttons = {{actShowCard->objectName(), actShowCard}};
    grid::Column price = grid::column("PRICE", "Товар|Цена", 90);
    price.displayFormat = "#,##0.00";
    grid::Column quant = grid::column("QUANT", "Остаток", 80);
    quant.displayFormat = "0.###";
    quant.footer.kind = grid::FooterKind::Sum;
    grid::Column vital = grid::column("IS_VITAL", "ЖНВЛП", 28);
    vital.checkBoxes = true;
    vital.verticalTitle = true;
    grid::Column expires = grid::column("EXPIRES", "Годен до", 90);
    expires.displayFormat = "dd.mm.yyyy";
    // This order fixes the column indexes: 2 is price, 3 the summed quantity, 4 the check box and
    // 5 the expiry date.
    DBGridEh1->setColumns({name, grid::column("MAKER", "Товар|Производитель", 160), price, quant, vital, expires});
}

void TfrmGridDemo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The layout is loaded on every show, after the base handling.
    grid::loadManagedGrid(store_, editor_.settings(), this, DBGridEh1, mnuConfig);
}

void TfrmGridDemo::hideEvent(QHideEvent *event)
{
    // The layout is saved before the base hide, while the grid still holds the user's widths and
    // hidden columns.
    grid::saveManagedGrid(store_, editor_.settings(), this, DBGridEh1);
    QWidget::hideEvent(event);
}

void TfrmGridDemo::showCard()
{
    // The row and column are mapped through the grid's sorting and column order back to the
    // dataset model, so a sorted view still reads the right row. A negative value means there is
    // no current row or no NAME column.
    const int row = DBGridEh1->currentSourceRow();
    const int name = DBGridEh1->gridModel()->sourceColumn(DBGridEh1->columnOfField("NAME"));
    if (row < 0 || name < 0)
        return;
    lblCurrent->setText(goodsModel_->index(row, name).data().toString());
}
