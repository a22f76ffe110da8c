/*
 * Implements the backup view with plain widgets. The window, bar and status callback are kept as
 * given, and each of them may be null or empty.
 */
#pragma once
#include "data/reports/BackupDatabase.h"

#include <functional>

class QProgressBar;
class QWidget;

// The backup view on a window's progress bar and status text.
class WidgetBackupView final : public IBackupView
{
public:
    WidgetBackupView(QWidget *window, QProgressBar *bar, std::function<void(const QString &)> showStatus);
    void setProgress(int position, int maximum) override;
    void stepProgress() override;
    void showStatus(const QString &text) override;
    void refresh() override;

private:
    QWidget *window_;
    QProgressBar *bar_;
    std::function<void(const QString &)> showStatus_;
};
