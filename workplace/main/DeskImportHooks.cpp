/*
 * Connects the invoice import and the MNN loading to the main window, routing their status text to
 * its first status panel and giving the import a stock recount to call.
 */
#include "workplace/main/DeskImportHooks.h"
#include "workplace/config/InvoiceImportRun.h"
#include "workplace/config/MnnLoadRun.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskServices.h"
#include "workplace/stock/StockRequests.h"

#include "data/db/UData.h"
#include "platform/ui/HandlerGuard.h"

namespace {

void showStatus(TfrmMain &main, const QString &text) { main.setStatusPanelText(0, text); }

}

void desk::installImportHooks(TfrmMain &main, DeskModel &model)
{
    TmdData *data = main.data();
    // Without the data module no import is installed.
    if (!data)
        return;
    const auto status = [&main](const QString &text) { showStatus(main, text); };
    const auto recount = [&main] { desk::runRecount(*main.services().recount); };
    desk::installInvoiceImport(model, data->DB, {status, recount});
}

std::function<void()> desk::mnnLoad(TfrmMain &main)
{
    TmdData *data = main.data();
    // Callers get an empty function then and must check it before calling.
    if (!data)
        return {};
    return [&main, data] {
        const auto status = [&main](const QString &text) { showStatus(main, text); };
        ui::guarded([&] { desk::runMnnLoad(data->DB, {main.ProgressBar, status, &main}); });
    };
}
