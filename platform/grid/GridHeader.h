#pragma once
#include <QHeaderView>

namespace grid {

// Column titles over several rows: "|" splits a title into levels, and
// neighbouring columns whose upper levels are equal share one cell there.
// Titles marked vertical are drawn bottom to top.
class GridHeader final : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // Title levels of a section ("A|B" gives {"A", "B"}).
    QStringList levels(int section) const;
    int levelHeight() const;
    // Rectangle (viewport coordinates) of a section's cell at a title level;
    // for the last level of a section it reaches down to the bottom.
    QRect cellRect(int section, int level) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isVertical(int section) const;
    int leafHeight(int section) const;
    // First and last visual index of the run that shares `level` with `visual`.
    std::pair<int, int> spanAt(int visual, int level) const;
    void paintCell(QPainter &p, const QRect &rect, const QString &text, int section, bool vertical) const;
};

}
