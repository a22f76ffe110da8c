// Sorting a 10,000-row list by a title click, as on the stock screen.
// Run: QT_QPA_PLATFORM=offscreen build/bench/grid/bench_grid [rows]
#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <vector>

#include "platform/grid/DataGrid.h"
#include "platform/grid/FieldInfo.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

namespace {

// Rows held in memory, as a dataset model keeps its fetched records.
class StockModel final : public QAbstractTableModel
{
public:
    // Random rows: a name from one of the first ten words, one of the five form words and a number
    // from 0 to 999; a price from 0.00 to 999.99; a quantity from 0 to 499; an expiry within 700
    // days after 2024-01-01.
    explicit StockModel(int rows)
    {
        static const char *words[] = {"Анальгин", "Аспирин",    "Бинт", "Валидол", "Йод",  "Корвалол", "Нурофен", "Парацетамол",
                                      "Цитрамон", "Эссенциале", "таб.", "р-р",     "мазь", "№10",      "№20"};
        auto *rnd = QRandomGenerator::global();
        data_.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QString name =
                QString::fromUtf8(words[rnd->bounded(10)]) + ' ' + QString::fromUtf8(words[10 + rnd->bounded(5)]) + ' ' + QString::number(rnd->bounded(1000));
            data_.push_back({name, rnd->bounded(100000) / 100.0, rnd->bounded(500), QDate(2024, 1, 1).addDays(rnd->bounded(700))});
        }
    }
    // Flat table: a valid parent has no children, so only the root reports rows and its four
    // columns.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(data_.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        // Only display and edit roles carry values; others return an empty QVariant.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const Row &r = data_[i.row()];
        switch (i.column()) {
        case 0: return r.name;
        case 1: return r.price;
        case 2: return r.quant;
        default: return r.expires;
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        static const char *names[] = {"NAME", "PRICE", "QUANT", "EXPIRES"};
        // FieldNameRole gives each column a name, which the grid's columns use through their
        // fieldName to find their model column; a section past 3 is out of names' range.
        if (o == Qt::Horizontal && (role == Qt::DisplayRole || role == grid::FieldNameRole))
            return QString::fromLatin1(names[s]);
        return {};
    }

private:
    struct Row
    {
        QString name;
        double price;
        int quant;
        QDate expires;
    };
    std::vector<Row> data_;
};

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    StockModel model(rows);
    grid::DataGrid dataGrid;
    dataGrid.resize(1000, 700);
    dataGrid.setModel(&model);
    QList<grid::Column> columns;
    const char *fields[] = {"NAME", "PRICE", "QUANT", "EXPIRES"};
    const char *titles[] = {"Товар|Наименование", "Товар|Цена", "Остаток", "Срок годности"};
    for (int c = 0; c < 4; ++c) {
        grid::Column col;
        col.fieldName = QString::fromLatin1(fields[c]);
        col.title = QString::fromUtf8(titles[c]);
        // The name column gets 300 pixels and the others 100; the price column also gets a number
        // format and a sum footer.
        col.width = c == 0 ? 300 : 100;
        if (c == 1) {
            col.displayFormat = "#,##0.00";
            col.footer.kind = grid::FooterKind::Sum;
        }
        columns << col;
    }
    dataGrid.setColumns(columns);
    dataGrid.show();
    // Starting the current row mid-list means the sort has to keep the current row across a large
    // reorder.
    dataGrid.setCurrentRow(rows / 2);
    QApplication::processEvents();

    QTextStream out(stdout);
    out << "rows: " << rows << "\n";
    for (int c = 0; c < 4; ++c) {
        QElapsedTimer timer;
        timer.start();
        dataGrid.sortByColumn(c);
        // sortMs covers the sort alone; the second reading of the same timer adds the forced
        // repaint and event processing.
        const qint64 sortMs = timer.elapsed();
        dataGrid.view()->viewport()->repaint();
        QApplication::processEvents();
        out << "sort by " << fields[c] << ": " << sortMs << " ms, with repaint " << timer.elapsed() << " ms\n";
    }
    return 0;
}
