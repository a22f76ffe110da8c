#include "workplace/model/SettingsLoad.h"

#include "workplace/model/DeskModel.h"
#include "workplace/update/SelfUpdate.h"

#include "data/net/WebServiceAddress.h"
#include "data/settings/SettingsStore.h"
#include "drivers/UFilePrint.h"

void desk::loadSettings(DeskModel &model, const std::function<QStringList()> &payTypeNames)
{
    // Without the key that update archives are checked against nothing could be installed.
    model.setUpdateOffered(selfupdate::updateCheckable() && selfupdate::updateOffered(net::webServiceAddress()));
    model.setPayTypeNames(payTypeNames ? payTypeNames() : QStringList());
    model.load();
    // The file printer's output folder: a setting of its own, empty for "prn" in
    // the program folder; not a control of the form.
    TFilePrint::setOutputFolder(model.store().GetParam(QStringLiteral("Params"), QString::fromUtf8(kFilePrinterFolderKey), QString()));
}
