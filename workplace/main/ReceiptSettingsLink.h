#pragma once

struct CheckLinks;
class ISettingsView;

namespace desk {

// The settings form's values and the logged-in user as the receipt reads them
// (CheckLinks::settings, CheckLinks::user and CheckLinks::payTypeIds).
void linkSettingsView(CheckLinks &links, const ISettingsView &view);

}
