/*
 * Gives the main window's tab widget a bar whose tabs never shrink below a fixed smallest size.
 */
#include "workplace/main/MainTabs.h"

namespace {

constexpr QSize kSmallestTab(100, 35);

}

// Keeps the object name a tab widget gives its own bar, so lookups and style rules that use that
// name still match.
TMainTabBar::TMainTabBar(QWidget *parent) : QTabBar(parent) { setObjectName(QStringLiteral("qt_tabwidget_tabbar")); }

// Each dimension only grows. A hint of 80x30 becomes 100x35, and one of 140x30 becomes 140x35.
QSize TMainTabBar::tabSizeHint(int index) const { return QTabBar::tabSizeHint(index).expandedTo(kSmallestTab); }

TMainTabs::TMainTabs(QWidget *parent) : QTabWidget(parent) { setTabBar(new TMainTabBar(this)); }
