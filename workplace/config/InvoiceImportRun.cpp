/*
 * Runs invoice imports for the desk model. The model's import timer calls importNow for a run now
 * and timerTurn for its periodic turns, and both go through runOnce. runOnce checks the import
 * folder, imports under the long-task guard, then hands the result to the importer's finishRun
 * outside it. The importer reports back through the ImportProgress overrides, which pass text to
 * the status link and gather failures into one box per run. missingTold_ and shownFailures_ carry
 * state across runs so the timer does not repeat a notice.
 */
#include "workplace/config/InvoiceImportRun.h"
#include "workplace/model/DeskModel.h"

#include "data/invoice/ImportPolicy.h"
#include "data/net/TransferGuard.h"
#include "platform/sys/LongTaskGuard.h"
#include "platform/ui/MessageService.h"

#include <QDir>

// links_ is declared before importer_, so links_.recount is already set when the importer is built
// from it.
InvoiceImportRun::InvoiceImportRun(desk::DeskModel &model, fb::Attachment &db, Links links)
    : QObject(&model), model_(model), links_(std::move(links)), importer_(db, *this, links_.recount)
{
    setObjectName(QStringLiteral("InvoiceImportRun"));
}

void InvoiceImportRun::importNow() { runOnce(true); }

void InvoiceImportRun::timerTurn()
{
    if (LongTaskGuard::isRunning() || net::transferInProgress())
        return;
    runOnce(false);
}

void InvoiceImportRun::settingsSaved() { folderExists(model_.settings().dirImport, true); }

bool InvoiceImportRun::folderExists(const QString &folder, bool tellAgain)
{
    // A blank setting or an existing folder clears missingTold_, so the folder is told again if it
    // goes missing later.
    if (folder.trimmed().isEmpty() || QDir(folder).exists()) {
        missingTold_.clear();
        return true;
    }
    // Example: while folder X stays missing, timer turns tell it only once, since missingTold_
    // then equals X; a user run or a save tells it again.
    if ((tellAgain || missingTold_ != folder) && links_.status)
        links_.status(QStringLiteral("Каталог импорта не найден: ") + QDir::toNativeSeparators(folder));
    missingTold_ = folder;
    return false;
}

void InvoiceImportRun::runOnce(bool userStarted)
{
    const DeskSettings settings = model_.settings();
    if (!folderExists(settings.dirImport, userStarted))
        return;
    const invoice::ImportPolicy policy = invoice::ImportPolicy::desk(settings.pointCode, settings.startDataWork);
    invoice::RunResult result;
    {
        LongTaskGuard guard;
        if (!guard.acquired())
            return;
        result = importer_.importFolder(settings.dirImport, policy);
    }
    // The recount takes the guard itself.
    userStarted_ = userStarted;
    importer_.finishRun(result, policy);
}

void InvoiceImportRun::loading(const QString &text)
{
    if (links_.status)
        links_.status(text);
}

void InvoiceImportRun::loaded(const QString &text)
{
    if (links_.status)
        links_.status(text);
}

void InvoiceImportRun::failed(const QList<invoice::ImportFailure> &failures)
{
    QList<invoice::ImportFailure> shown;
    for (const invoice::ImportFailure &failure : failures) {
        // The same file with the same error on two timer turns is shown once; a user run shows all
        // its failures and still records their keys.
        const QString key = failure.fileName + QLatin1Char('\n') + failure.error;
        if (userStarted_ || !shownFailures_.contains(key))
            shown.append(failure);
        shownFailures_.insert(key);
    }
    if (!shown.isEmpty())
        ui::showMessage(QStringLiteral("Ошибка"), invoice::failuresText(shown), ui::Icon::Error);
}

InvoiceImportRun &desk::installInvoiceImport(DeskModel &model, fb::Attachment &db, InvoiceImportRun::Links links)
{
    auto *run = new InvoiceImportRun(model, db, std::move(links));
    model.importTimer().setRuns({[run] { run->importNow(); }, [run] { run->timerTurn(); }});
    QObject::connect(&model, &DeskModel::settingsSaved, run, &InvoiceImportRun::settingsSaved);
    return *run;
}
