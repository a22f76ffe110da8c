#pragma once
#include <QList>
#include <QTabBar>

// The hot-key strip above the main window's tabs: one cell per visible tab, each
// as wide as its tab and starting where it starts.
class TShortKeyStrip final : public QTabBar
{
    Q_OBJECT
public:
    explicit TShortKeyStrip(QWidget *parent = nullptr);

    // Cell widths in pixels, one per cell; cells without a width keep their own.
    void setCellWidths(const QList<int> &widths);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;

private:
    QList<int> widths_;
};
