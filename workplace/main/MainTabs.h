#pragma once
#include <QTabBar>
#include <QTabWidget>

// The main window's tab bar: every tab at least 100 wide and 35 high; a longer
// caption widens its tab.
class TMainTabBar final : public QTabBar
{
    Q_OBJECT
public:
    explicit TMainTabBar(QWidget *parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
};

// The main window's pages, on that bar.
class TMainTabs final : public QTabWidget
{
    Q_OBJECT
public:
    explicit TMainTabs(QWidget *parent = nullptr);
};
