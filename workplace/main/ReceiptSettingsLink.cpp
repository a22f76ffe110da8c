/*
 * Points the receipt's settings, user and pay-type links at the settings view. Each call reads the
 * view's current values, so the view must outlive the links.
 */
#include "workplace/main/ReceiptSettingsLink.h"

#include "workplace/model/DeskSettings.h"
#include "workplace/receipt/UFormCheck.h"

void desk::linkSettingsView(CheckLinks &links, const ISettingsView &view)
{
    links.settings = [&view] { return ReceiptSettings(view.settings()); };
    links.user = [&view] {
        // The current user is read again at every call. Rights granted or dropped after a new
        // login are seen at once.
        const CurrentUser current = view.currentUser();
        return ReceiptUser{current.id, current.name, current.has(Right::EN_NAKLAD_EDIT), current.has(Right::WITH_KKM_PAY), current.has(Right::WITHOUT_KKM_PAY)};
    };
    links.payTypeIds = [&view] { return view.payTypeIds(); };
}
