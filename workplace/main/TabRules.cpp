/*
 * Holds the table of the main window's tabs, with each tab's page, panel and caption, and the
 * rights rule that picks the tabs a user sees after logging in. The table's order is the tab
 * order: the main window builds one page per entry and uses int(Tab) as the tab index.
 */
#include "workplace/main/TabRules.h"

namespace tabs {

const QList<TabInfo> &all()
{
    // The entries must stay in the enum's order, because info() and the main window index by
    // int(tab). The captions are also matched by the main window's hot-key lookup.
    static const QList<TabInfo> list = {
        {Tab::Enter, "pgEnter", "pnlEnter", QStringLiteral("Выход")},
        {Tab::Check, "pgCheck", "pnlCheck", QStringLiteral("Чек кассы")},
        {Tab::Naklad, "pgNaklad", "pnlNaklad", QStringLiteral("Накладная")},
        {Tab::Assortiment, "pgAssortiment", "pnlAssortiment", QStringLiteral("Остатки")},
        {Tab::Kartoteka, "pgKartoteka", "pnlKartoteka", QStringLiteral("Товары")},
        {Tab::Reservation, "pgReservation", "pnlReserved", QStringLiteral("Резерв")},
        {Tab::Docs, "pgDocs", "pnlPrihod", QStringLiteral("Документы")},
        {Tab::Inventarization, "pgInventarization", "pnlInventarizacija", QStringLiteral("Инвентаризация")},
        {Tab::Defectura, "pgDefectura", "pnlDefectura", QStringLiteral("Дефектура")},
        {Tab::Otch, "pgOtch", "pnlOtch", QStringLiteral("Отчеты")},
        {Tab::Config, "pgConfig", "pnlConfig", QStringLiteral("Настройки")},
        {Tab::UpdateEXE, "pgUpdateEXE", "", QStringLiteral("Обновление")},
    };
    return list;
}

// There is no bounds check. A value outside the enum reads past the list.
const TabInfo &info(Tab tab) { return all()[int(tab)]; }

// Enter and Otch are visible for every user, and Naklad and Defectura for none. A user with only
// EN_RASHOD_VIEW, for example, sees Enter, Kartoteka, Docs and Otch.
bool visibleAtLogin(Tab tab, const RightFlags &rights, bool updateOffered)
{
    const auto has = [&rights](Right right) { return hasRight(rights, right); };
    switch (tab) {
    case Tab::Enter:
    case Tab::Otch: return true;
    case Tab::Check:
    case Tab::Assortiment:
    case Tab::Reservation: return has(Right::EN_CHECK_VIEW);
    case Tab::Docs: return has(Right::EN_PRIHOD_VIEW) || has(Right::EN_RASHOD_VIEW);
    case Tab::Kartoteka: return has(Right::EN_RASHOD_VIEW);
    case Tab::Config: return has(Right::EN_CONFIG_VIEW);
    case Tab::Inventarization: return has(Right::EN_INVENTAR_VIEW);
    case Tab::UpdateEXE: return updateOffered;
    case Tab::Naklad:
    case Tab::Defectura: return false;
    }
    // This is reached only for a value outside the enum, which stays hidden.
    return false;
}

}
