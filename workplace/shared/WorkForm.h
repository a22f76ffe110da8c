#pragma once
#include <QWidget>

// A work screen of the main window: a form of its own that is made a child of
// its tab's panel when the tab opens.
class TWorkForm : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Opens the screen's datasets; run when the screen is shown.
    virtual void FormShow() {}
    // Saves the screen's grid layout; run when the screen is hidden at logout.
    virtual void FormHide() {}
};
