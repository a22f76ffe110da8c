/*
 * Builds the small progress window shown during long database tasks: a gradient banner, a text
 * label and a step bar, stacked in a fixed-size frameless window. The constructor makes the window
 * both the global frmDBOpening and the current opening-progress sink, and the destructor undoes
 * both. Callers report progress through showInfo and through startSteps, then step, then endSteps.
 * While the window is shown, a one-second timer repaints it and hides it once the visible main
 * window appears.
 */
#include "data/ui/UFormDBOpening.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfrmDBOpening *frmDBOpening = nullptr;

namespace {

// Fills the whole pixmap with a horizontal gradient that runs from its left edge to its right
// edge.
QPixmap bannerPicture(const QSize &size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(0x1d, 0x6f, 0x42));
    gradient.setColorAt(1, QColor(0x8f, 0xc9, 0x9b));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

// Only the first top-level widget named frmMain decides the result: that widget is returned when
// it is visible, and null is returned otherwise.
QWidget *visibleMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("frmMain"))
            return widget->isVisible() ? widget : nullptr;
    }
    return nullptr;
}

}

TfrmDBOpening::TfrmDBOpening(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmDBOpening"));
    // Closing the window deletes it, so the destructor clears the global pointer and the progress
    // registration.
    setAttribute(Qt::WA_DeleteOnClose); // FormClose: the window frees itself
    setFixedSize(434, 105);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setScaledContents(true);
    picture->setPixmap(bannerPicture(QSize(434, 55)));

    lblInfo = new QLabel(QStringLiteral("Открытие базы данных"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignCenter);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 40);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(picture, 1);
    layout->addWidget(lblInfo);
    layout->addWidget(ProgressBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmDBOpening::Timer1Timer);

    // Centres the window on the primary screen using the fixed size set above. A 434×105 rect has
    // centre (216,52), so on a 1920×1080 screen with centre (959,539) the window moves to
    // (743,487).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    frmDBOpening = this;
    openingprogress::setCurrent(this);
}

TfrmDBOpening::~TfrmDBOpening()
{
    // The global is cleared only while it still points here, so a window constructed later keeps
    // its registration.
    if (frmDBOpening == this)
        frmDBOpening = nullptr;
    openingprogress::release(this);
}

void TfrmDBOpening::setInfo(const QString &text)
{
    lblInfo->setText(text);
    // repaint paints synchronously, so the new text appears even while the long task blocks the
    // event loop.
    lblInfo->repaint(); // the rest of the window is as it was
}

void TfrmDBOpening::showInfo(const QString &text) { setInfo(text); }

void TfrmDBOpening::startSteps(int maximum)
{
    ProgressBar1->setMaximum(maximum);
    ProgressBar1->setValue(0);
    stepped_ = 0;
    // An invalid timer lets the first step after a reset repaint at once.
    stepPaint_.invalidate();
}

void TfrmDBOpening::step()
{
    ++stepped_;
    // The bar moves and repaints a few dozen times a second at most, however fast the steps come.
    if (stepPaint_.isValid() && stepPaint_.elapsed() < kStepRepaintMs)
        return;
    // With a 40 ms interval and steps at 0, 10, 30 and 45 ms, only the steps at 0 and 45 ms
    // repaint, and the second repaint shows 4.
    ProgressBar1->setValue(stepped_);
    repaint();
    stepPaint_.start();
}

void TfrmDBOpening::endSteps()
{
    ProgressBar1->setValue(stepped_);
    ProgressBar1->setValue(0);
}

void TfrmDBOpening::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer runs only while the window is visible, because hideEvent stops it.
    Timer1Tag = 0;
    Timer1->start();
}

void TfrmDBOpening::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    QWidget::hideEvent(event);
}

void TfrmDBOpening::Timer1Timer()
{
    repaint();
    // Hiding the window only stops the timer; it does not delete the window, since deletion
    // happens on close.
    if (visibleMainWindow())
        hide();
}
