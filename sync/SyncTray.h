#pragma once
#include <QAction>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QTimer>

class QSystemTrayIcon;

// The notification-area icon with its menu and its animation (600 ms a frame
// while a cycle runs). Where no notification area exists nothing is shown
// until one appears; the menu's actions still exist for the other ways in.
class SyncTray : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFrameMs = 600;

    explicit SyncTray(QObject *parent = nullptr);
    ~SyncTray() override;

    // A notification area exists and holds the icon.
    bool hasIcon() const;
    void startAnimation();
    void stopAnimation();
    bool animating() const { return animation_.isActive(); }
    // A balloon message; nothing without a notification area.
    void showMessage(const QString &title, const QString &text);

    QMenu PopupMenu1;
    QAction *N1; // "Проверить немедленно"
    QAction *N2; // "Открыть настройки"
    QAction *N3; // separator
    QAction *N4; // "Завершить программу"

private:
    void nextFrame();

    QSystemTrayIcon *icon_ = nullptr;
    QList<QIcon> frames_;
    int frame_ = 0;
    QTimer animation_;
};
