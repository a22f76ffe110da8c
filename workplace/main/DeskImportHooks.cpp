#include "workplace/main/DeskImportHooks.h"
#include "workplace/config/MnnLoadRun.h"
#include "workplace/main/UMainForm.h"

#include "data/db/UData.h"
#include "platform/ui/HandlerGuard.h"

std::function<void()> desk::mnnLoad(TfrmMain &main)
{
    TmdData *data = main.data();
    if (!data)
        return {};
    return [&main, data] {
        const auto status = [&main](const QString &text) { main.setStatusPanelText(0, text); };
        ui::guarded([&] { desk::runMnnLoad(data->DB, {main.ProgressBar, status, &main}); });
    };
}
