#pragma once
#include "data/invoice/ImportProgress.h"
#include "data/invoice/InvoiceImporter.h"

#include <QObject>
#include <QSet>
#include <functional>

namespace fb {
class Attachment;
}
namespace desk {
class DeskModel;
}

// KvironDesk's invoice import over the settings' folder, point code and closed
// period: progress in the main window's status bar, a recount after a run that loaded
// something. A run holds the long-task guard; a timer turn is skipped while another long
// task or a transfer runs. Failures are shown in one box per run; the timer's runs do not
// show again a failure already shown in this session. A folder set that does not exist is
// told in the status bar, by the timer once while it stays missing.
class InvoiceImportRun final : public QObject, private invoice::ImportProgress
{
public:
    struct Links
    {
        std::function<void(const QString &)> status; // panel 0 of the status bar
        std::function<void()> recount;               // the recount (DeskServices::recount)
    };

    InvoiceImportRun(desk::DeskModel &model, fb::Attachment &db, Links links);

    // The button, the hot key and the login: one run now.
    void importNow();
    // A turn of TimerImportExport.
    void timerTurn();
    // The settings were saved: a folder set that does not exist is told in the status bar.
    void settingsSaved();

private:
    // False when a folder is set and does not exist; the status bar tells it once while it
    // stays missing, again when tellAgain.
    bool folderExists(const QString &folder, bool tellAgain);
    void runOnce(bool userStarted);
    void loading(const QString &text) override;
    void loaded(const QString &text) override;
    void failed(const QList<invoice::ImportFailure> &failures) override;

    desk::DeskModel &model_;
    Links links_;
    invoice::InvoiceImporter importer_;
    bool userStarted_ = false;
    QSet<QString> shownFailures_;
    QString missingTold_; // the missing folder the status bar told
};

namespace desk {

// Puts a run (owned by the model) behind the model's import timer: the settings form's
// button, the timer's turns, the login and the hot key.
InvoiceImportRun &installInvoiceImport(DeskModel &model, fb::Attachment &db, InvoiceImportRun::Links links);

}
