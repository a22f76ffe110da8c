/*
 * Forwards backup progress to a window's progress bar and a status callback. A null bar or an
 * empty callback turns the matching calls into no-ops.
 */
#include "data/ui/WidgetBackupView.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>

WidgetBackupView::WidgetBackupView(QWidget *window, QProgressBar *bar, std::function<void(const QString &)> showStatus)
    : window_(window), bar_(bar), showStatus_(std::move(showStatus))
{}

void WidgetBackupView::setProgress(int position, int maximum)
{
    if (!bar_)
        return;
    bar_->setMaximum(maximum);
    bar_->setValue(position);
}

void WidgetBackupView::stepProgress()
{
    if (bar_)
        bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
}

void WidgetBackupView::showStatus(const QString &text)
{
    if (showStatus_)
        showStatus_(text);
}

void WidgetBackupView::refresh()
{
    if (window_)
        window_->repaint();
    // Runs pending events so that the window stays responsive during the backup loop.
    QCoreApplication::processEvents();
}
