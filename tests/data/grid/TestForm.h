/*
 * Builds a test screen whose grid shows a three-row, five-column item model, with field name, type
 * and display width stored in the header roles. design() then sets the designed font and colours
 * and four editable columns, one of them with a sum footer and a print button. Tests read the
 * public members directly, and resizes counts resize events. TfrmRashodNaklad adds nothing of its
 * own, so it differs only by class name, which is what settings sections are keyed on.
 */
#pragma once
#include <QAction>
#include <QMenu>
#include <QStandardItemModel>
#include <QDate>
#include <QWidget>

#include "platform/grid/DataGrid.h"
#include "platform/grid/FieldInfo.h"

// A screen with one grid over an incoming-documents dataset, its settings
// menu and two actions, as the list screens declare them.
class TfrmTestDocs : public QWidget
{
    Q_OBJECT
public:
    TfrmTestDocs()
    {
        resize(900, 400);
        actPrint = new QAction(QStringLiteral("Печать"), this);
        actPrint->setObjectName("actPrint");
        actDelete = new QAction(QStringLiteral("Удалить"), this);
        actDelete->setObjectName("actDelete");
        mnuConfig = new QMenu(this);
        mnuConfig->setObjectName("mnuConfig");
        DBGridEh1 = new grid::DataGrid(this);
        DBGridEh1->setObjectName("DBGridEh1");
        DBGridEh1->setGeometry(0, 0, 800, 300);
        // The model is created with all three rows and five columns at once, so the loops below
        // only fill cells that already exist.
        data = new QStandardItemModel(3, 5, this);
        const struct
        {
            const char *name;
            int type;
            int width;
        } fields[] = {{"DOC_DATE", QMetaType::QDate, 20},
                      {"SUPPLIER_DATE", QMetaType::QDate, 10},
                      {"SUPPLIER", QMetaType::QString, 10},
                      {"SUMMA", QMetaType::Double, 12},
                      {"IS_PAID", QMetaType::Int, 3}};
        // Field name, type and display width travel in header roles rather than in a dataset. The
        // display widths 20, 10, 10, 12 and 3 are separate from the pixel widths that design()
        // gives the columns.
        for (int c = 0; c < 5; ++c) {
            data->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(fields[c].name), grid::FieldNameRole);
            data->setHeaderData(c, Qt::Horizontal, fields[c].type, grid::FieldTypeRole);
            data->setHeaderData(c, Qt::Horizontal, fields[c].width, grid::FieldDisplayWidthRole);
        }
        const char *suppliers[] = {"Фармкомплект", "Аптеколог", "Биотэк"};
        // SUMMA is 100.25 times (row + 1), giving 100.25, 200.5 and 300.75, which add up to 601.5
        // for the sum footer. IS_PAID alternates 0, 1, 0.
        for (int r = 0; r < 3; ++r) {
            data->setData(data->index(r, 0), QDate(2024, 5, 3 - r));
            data->setData(data->index(r, 1), QDate(2024, 4, 20 + r));
            data->setData(data->index(r, 2), QString::fromUtf8(suppliers[r]));
            data->setData(data->index(r, 3), 100.25 * (r + 1));
            data->setData(data->index(r, 4), r % 2);
        }
        DBGridEh1->setModel(data);
    }

    // The designed columns of the grid.
    void design()
    {
        QFont f("Arial");
        f.setPointSize(9);
        DBGridEh1->setGridFont(f);
        DBGridEh1->setFontColor(0x000080);
        DBGridEh1->setEvenRowColor(0xE0E0E0);
        // Titles separate header levels with '|', so the two date columns share the last level,
        // Дата.
        auto col = [](const char *field, const char *title, int width) { return grid::column(field, title, width).editable(); };
        grid::Column summa = col("SUMMA", "Сумма", 90);
        summa.alignment = Qt::AlignCenter;
        summa.displayFormat = "#,##0.00";
        summa.footer.kind = grid::FooterKind::Sum;
        // The button is keyed by the action's object name, so the key must match the objectName
        // set on actPrint in the constructor.
        summa.buttons = {{"actPrint", actPrint}};
        DBGridEh1->setColumns(
            {col("DOC_DATE", "Документ|Дата", 80), col("SUPPLIER_DATE", "Поставщик|Дата", 80), col("SUPPLIER", "Поставщик|Название", 150), summa});
    }

    // Starts at zero and goes up only in resizeEvent, which does not pass the event on to QWidget.
    int resizes = 0;
    QAction *actPrint;
    QAction *actDelete;
    QMenu *mnuConfig;
    grid::DataGrid *DBGridEh1;
    QStandardItemModel *data;

protected:
    void resizeEvent(QResizeEvent *) override { ++resizes; }
};

// The outgoing-invoice screen, the one user of the older grid keys.
class TfrmRashodNaklad : public TfrmTestDocs
{
    Q_OBJECT
};
