/*
 * Runs the MNN lookup under the long-task guard, turning its started, asking and stepped callbacks
 * into the progress bar, the status text and a repaint with event processing.
 */
#include "workplace/config/MnnLoadRun.h"

#include "data/webservice/MnnLookup.h"
#include "platform/sys/LongTaskGuard.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QString>
#include <QWidget>

void desk::runMnnLoad(fb::Attachment &db, const MnnLoadLinks &links)
{
    LongTaskGuard guard;
    if (!guard.acquired())
        return;
    mnn::LoadProgress progress;
    progress.started = [&links](int count) {
        if (links.progressBar) {
            links.progressBar->setMaximum(count);
            links.progressBar->setValue(0);
        }
    };
    progress.asking = [&links](const QString &name) {
        if (links.status)
            links.status(name);
    };
    progress.stepped = [&links] {
        if (links.progressBar)
            links.progressBar->setValue(links.progressBar->value() + 1);
        if (links.window)
            links.window->repaint();
        // Processing events keeps the window live during the lookup; a second click arriving here
        // finds the guard held.
        QCoreApplication::processEvents();
    };
    mnn::loadMissingMnn(db, progress);
}
