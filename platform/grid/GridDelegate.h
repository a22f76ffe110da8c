#pragma once
#include <QStyledItemDelegate>

namespace grid {

class GridModel;

// Paints check-box cells centred and the buttons inside cells; hands the
// clicks on both back to the grid.
class GridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index) override;

    // Rectangle of a cell button; buttons sit at the cell's right edge.
    static QRect buttonRect(const QRect &cell, int button, int buttonCount);
    // Button under a point of a cell, -1 for none.
    int buttonAt(const QRect &cell, const QPoint &pos, const QModelIndex &index) const;

signals:
    void buttonClicked(const QModelIndex &index, int button);

private:
    int buttonCount(const QModelIndex &index) const;
    QRect cellTextRect(const QRect &cell, const QModelIndex &index) const;

    GridModel *model_;
};

}
