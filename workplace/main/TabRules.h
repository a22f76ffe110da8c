#pragma once
#include "workplace/model/DeskSettings.h"

#include <QList>
#include <QString>

// The tabs of the main window in their order, and which of them a user sees.
namespace tabs {

enum class Tab {
    Enter,
    Check,
    Naklad,
    Assortiment,
    Kartoteka,
    Reservation,
    Docs,
    Inventarization,
    Defectura,
    Otch,
    Config,
    UpdateEXE,
};
inline constexpr int kTabCount = 12;

struct TabInfo
{
    Tab tab;
    const char *page;  // objectName of the tab page
    const char *panel; // objectName of the panel the screen goes into ("" for none)
    QString caption;
};

// Every tab, in tab order.
const QList<TabInfo> &all();
const TabInfo &info(Tab tab);

// Whether a tab is visible after a login with these rights. updateOffered: the
// settings form's update button is enabled.
bool visibleAtLogin(Tab tab, const RightFlags &rights, bool updateOffered);

}
