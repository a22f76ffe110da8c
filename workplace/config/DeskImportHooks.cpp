/*
 * Connects the settings form's import actions to the main window's data module: the invoice import
 * gets a status callback and a recount of the main services, and the MNN load runs with the main
 * progress bar.
 */
#include "workplace/config/DeskImportHooks.h"
#include "workplace/config/InvoiceImportRun.h"
#include "workplace/config/MnnLoadRun.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"

#include "data/db/UData.h"
#include "platform/ui/HandlerGuard.h"

void desk::installImportHooks(TfrmMain &main, TfrmConfig &config)
{
    TmdData *data = main.data();
    // Without a data module no hook is installed.
    if (!data)
        return;
    const auto status = [&main](const QString &text) { main.setStatusPanelText(0, text); };
    const auto recount = [&main] { main.services().recount(); };
    desk::installInvoiceImport(config, data->DB, {status, recount});
    // main is captured by reference and data by pointer, so both must outlive any call of
    // onLoadMnn.
    config.onLoadMnn = [&main, data, status] {
        ui::guarded([&] { desk::runMnnLoad(data->DB, {main.ProgressBar, status, &main}); });
    };
}
