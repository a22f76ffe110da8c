#pragma once
#include <QWidget>

namespace grid {

class GridModel;
class GridView;

// The footer row under the grid's rows: per column a sum or a text,
// aligned with the column and scrolled with it.
class GridFooter final : public QWidget
{
    Q_OBJECT
public:
    GridFooter(GridView *view, GridModel *model, QWidget *parent = nullptr);

    // Text shown under a column ("" for a column without footer).
    QString text(int column) const;
    QSize sizeHint() const override;
    void setRowHeight(int height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GridView *view_;
    GridModel *model_;
    int rowHeight_ = 20;
};

}
