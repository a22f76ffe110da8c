#include "workplace/main/ReceiptSettingsLink.h"

#include "workplace/model/DeskSettings.h"
#include "workplace/receipt/UFormCheck.h"

void desk::linkSettingsView(CheckLinks &links, const ISettingsView &view)
{
    links.settings = [&view] {
        const DeskSettings values = view.settings();
        ReceiptSettings receipt;
        receipt.useKKM = values.useKKM;
        receipt.typeKKM = values.typeKKM;
        receipt.kkmPassword = values.kkmPassword;
        receipt.portKKM = values.portKKM;
        receipt.baudRate = values.baudRate;
        receipt.timeoutKKM = values.timeoutKKM;
        receipt.nameOrg = values.nameOrg;
        receipt.pointAddress = values.pointAddress;
        receipt.inn = values.inn;
        receipt.phoneOrg = values.phoneOrg;
        receipt.dirForms = values.dirForms;
        receipt.formTorgCheck = values.formTorgCheck;
        receipt.printerName = values.printerName;
        receipt.previewTovCheck = values.previewTovCheck;
        receipt.payTypes = values.payTypes;
        return receipt;
    };
    links.user = [&view] {
        const CurrentUser current = view.currentUser();
        return ReceiptUser{current.id, current.name, current.has(Right::EN_NAKLAD_EDIT),
                           current.has(Right::WITH_KKM_PAY), current.has(Right::WITHOUT_KKM_PAY)};
    };
    links.payTypeIds = [&view] { return view.payTypeIds(); };
}
