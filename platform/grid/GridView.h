#pragma once
#include <QTableView>
#include <QToolButton>

namespace grid {

class GridHeader;
class IndicatorColumn;

// The table part of a grid: multi-level titles, the row indicator and the
// indicator title cell in the top-left corner, which opens the settings menu.
class GridView final : public QTableView
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);

    GridHeader *titles() const { return titles_; }
    IndicatorColumn *indicator() const { return indicator_; }
    QToolButton *indicatorTitle() const { return indicatorTitle_; }
    void refreshGeometry() { updateGeometries(); }
    // Writes an open cell editor's text into the model and closes it.
    void commitPendingEdit();

signals:
    void indicatorTitlePressed(const QPoint &pos);

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridHeader *titles_;
    IndicatorColumn *indicator_;
    QToolButton *indicatorTitle_;
};

}
