#pragma once
#include <QHeaderView>

namespace grid {

// The narrow column left of the rows that marks the current row.
class IndicatorColumn final : public QHeaderView
{
    Q_OBJECT
public:
    explicit IndicatorColumn(QWidget *parent = nullptr);
    void setCurrentRow(int row);
    QSize sizeHint() const override { return {kWidth, QHeaderView::sizeHint().height()}; }

    static constexpr int kWidth = 14;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int currentRow_ = -1;
};

}
