/*
 * Draws the tray icon's four animation frames in code and drives them with a timer. The
 * constructor builds the context menu whose actions the form connects, paints one 32-pixel frame
 * for each quarter turn, and creates the icon showing the first frame. A double click triggers the
 * first menu action. startAnimation restarts from frame 0, each timer tick advances one frame, and
 * stopAnimation stops the timer and puts frame 0 back.
 */
#include "sync/SyncTray.h"
#include "platform/ui/HandlerGuard.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// Two arrows round a circle; the frame turns the picture by a quarter.
QIcon frameIcon(int frame)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1e, 0x7b, 0x34));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 28, 28);
    // The arrows are drawn around the pixmap's centre, so the rotation below turns them in place.
    painter.translate(16, 16);
    // Frames 0 to 3 turn the arrows by 0, 90, 180 and 270 degrees, so four ticks bring the picture
    // back to where it started.
    painter.rotate(frame * 90);
    painter.setBrush(Qt::white);
    const QPointF up[] = {{-2, -11}, {6, -5}, {-2, 1}};
    // Each point of down is a point of up reflected through the centre, so the two arrows are
    // opposite each other.
    const QPointF down[] = {{2, 11}, {-6, 5}, {2, -1}};
    painter.drawPolygon(up, 3);
    painter.drawPolygon(down, 3);
    return QIcon(pixmap);
}

}

SyncTray::SyncTray(QObject *parent) : QObject(parent)
{
    PopupMenu1.setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1.addAction(QStringLiteral("Проверить немедленно"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1.addAction(QStringLiteral("Открыть настройки"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = PopupMenu1.addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    N4 = PopupMenu1.addAction(QStringLiteral("Завершить программу"));
    N4->setObjectName(QStringLiteral("N4"));
    // The default action is shown in bold in the menu, and it matches what a double click on the
    // icon triggers.
    PopupMenu1.setDefaultAction(N1);

    for (int i = 0; i < 4; ++i)
        frames_ << frameIcon(i);
    animation_.setInterval(kFrameMs);
    connect(&animation_, &QTimer::timeout, this, &SyncTray::nextFrame);

    // Made whether or not a notification area exists now: one that starts later
    // (a session's panel after the program) gets the icon docked when it appears.
    icon_ = new QSystemTrayIcon(frames_.first(), this);
    icon_->setObjectName(QStringLiteral("RxTrayIcon1"));
    icon_->setToolTip(QStringLiteral("Параметры обмена"));
    icon_->setContextMenu(&PopupMenu1);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            ui::guarded([this] { N1->trigger(); });
    });
    icon_->show();
}

bool SyncTray::hasIcon() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

SyncTray::~SyncTray() = default;

void SyncTray::startAnimation()
{
    // startAnimation only resets the counter; the icon keeps its current picture until the first
    // tick.
    frame_ = 0;
    animation_.start();
}

void SyncTray::stopAnimation()
{
    animation_.stop();
    frame_ = 0;
    icon_->setIcon(frames_.first());
}

void SyncTray::nextFrame()
{
    // The counter wraps at the frame count: with four frames, frame 3 is followed by frame 0.
    frame_ = (frame_ + 1) % int(frames_.size());
    icon_->setIcon(frames_[frame_]);
}

void SyncTray::showMessage(const QString &title, const QString &text)
{
    // Without a notification area the message is dropped, not kept for later.
    if (hasIcon())
        icon_->showMessage(title, text, QSystemTrayIcon::Warning);
}
