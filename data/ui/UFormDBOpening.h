#pragma once
#include "data/db/IOpeningProgress.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

// Small borderless progress window of the long database tasks (start-up, stock-count
// start, catalogue reload). Made for each task and freed after it.
class TfrmDBOpening : public QWidget, public IOpeningProgress
{
    Q_OBJECT
public:
    explicit TfrmDBOpening(QWidget *parent = nullptr);
    ~TfrmDBOpening() override; // clears frmDBOpening and the progress registration

    QLabel *lblInfo;
    QProgressBar *ProgressBar1;
    QTimer *Timer1;
    int Timer1Tag = 0;

    // Writes the label and repaints at once.
    void setInfo(const QString &text);
    // Repaints; hides the window once the main window (frmMain) is visible.
    void Timer1Timer();

    void showInfo(const QString &text) override; // setInfo
    void startSteps(int maximum) override;
    void step() override;
    void endSteps() override;

    // Least time between two repaints of step().
    static constexpr int kStepRepaintMs = 40;

protected:
    void showEvent(QShowEvent *event) override; // FormShow
    void hideEvent(QHideEvent *event) override; // FormHide

private:
    QElapsedTimer stepPaint_; // since the last repaint of step()
    int stepped_ = 0;         // steps since startSteps
};

// The window while it exists, else nullptr. Whoever frees it leaves this empty.
extern TfrmDBOpening *frmDBOpening;
