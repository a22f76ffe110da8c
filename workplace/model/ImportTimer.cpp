/*
 * Runs the invoice import on a one-minute timer and when the user asks for it. Each run stops the
 * timer while it goes and starts it again afterwards, so the next turn comes a full minute after a
 * run ends. A timer turn prefers the turn callback and falls back to the now callback; a user run
 * uses only now and emits runAsked first.
 */
#include "workplace/model/ImportTimer.h"

#include "platform/ui/HandlerGuard.h"

#include <QTimer>

namespace desk {

ImportTimer::ImportTimer(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ImportTimer"));
    TimerImportExport = new QTimer(this);
    TimerImportExport->setObjectName(QStringLiteral("TimerImportExport"));
    TimerImportExport->setInterval(60000);
    connect(TimerImportExport, &QTimer::timeout, this, ui::guard([this] { TimerImportExportTimer(); }));
}

void ImportTimer::TimerImportExportTimer()
{
    TimerImportExport->stop();
    ui::guarded([this] {
        if (runs_.turn)
            runs_.turn();
        else if (runs_.now)
            runs_.now();
    });
    TimerImportExport->start();
}

void ImportTimer::runNow()
{
    TimerImportExport->stop();
    emit runAsked();
    ui::guarded([this] {
        if (runs_.now)
            runs_.now();
    });
    TimerImportExport->start();
}

void ImportTimer::stop() { TimerImportExport->stop(); }

bool ImportTimer::isActive() const { return TimerImportExport->isActive(); }

void ImportTimer::setEnabled(bool enabled)
{
    // Setting the same value again emits nothing.
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    emit enabledChanged(enabled);
}

}
