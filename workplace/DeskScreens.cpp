/*
 * Builds the cashier's screens over the main window's database and wires each to the others
 * through link structs of callbacks and pointers. The client picker, product finder, stock list
 * and receipt are made first, linked and put in their tabs, then the inventory screen likewise.
 * The main window also gets hooks for after a snapshot fill, around logout and after a tab opens,
 * each holding a copy of the screen pointers. Several links read the global frmConfig when called
 * rather than when linked.
 */
#include "DeskScreens.h"

#include "UFormAssortiment.h"
#include "UFormCheck.h"
#include "UFormConfig.h"
#include "UFormFindTovar.h"
#include "UFormSelClient.h"
#include "UMainForm.h"
#include "inventory/UFormInventarization.h"

#include "data/db/UData.h"
#include "data/db/IOpeningProgress.h"
#include "data/ui/PrintMenu.h"
#include "data/webservice/EtalonNamesLoad.h"
#include "data/ui/WidgetBackupView.h"
#include "platform/db/Error.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>

namespace {

int expiryPeriodIndex()
{
    // Falls back to index 5 when there is no settings form.
    return frmConfig ? frmConfig->cbGDateSrok->currentIndex() : 5;
}

void linkReceipt(TfrmMain &main, const DeskScreens &screens)
{
    CheckLinks links;
    LinkSettingsView(links, *frmConfig);
    TfrmAssortiment *stock = screens.assortiment;
    links.searchStock = [stock](const QString &text) { SearchStockForReceipt(*stock, text); };
    // main is captured by reference, so it must outlive the receipt form holding this link.
    links.isTabActive = [&main] { return main.activeTab() == tabs::Tab::Check; };
    links.clientPicker = screens.selClient;
    links.buildPrintMenu = [](QMenu *menu, QWidget *form) { BuildPrintMenu(form, menu, QString()); };
    screens.check->setLinks(std::move(links));
}

void linkStock(TfrmMain &main, const DeskScreens &screens)
{
    TmdData *data = main.data();
    AssortimentLinks links;
    links.receipt = screens.check;
    links.picker = screens.findTovar;
    // The data module pointer is taken once here; the callback refills the stock table and
    // commits.
    links.fillAssortiment = [data] { data->executeAndCommit(data->SQLFillAssortiment); };
    links.progressBar = main.ProgressBar;
    links.mainWindow = &main;
    links.expiryPeriodIndex = expiryPeriodIndex;
    screens.assortiment->setLinks(std::move(links));
}

void linkPicker(TfrmMain &main, const DeskScreens &screens)
{
    FindTovarLinks links;
    TfrmAssortiment *stock = screens.assortiment;
    links.searchStock = [stock](const QString &text) -> const StockRowsModel * {
        // Sets the name filter and runs the filter handler at once, so the returned model already
        // holds the rows for text; the model belongs to the stock form.
        stock->edtFindByName->setText(text);
        stock->TimerFindTimer();
        return &stock->list();
    };
    links.settings = main.settingsStore();
    links.computerName = main.ComputerName;
    links.expiryPeriodIndex = expiryPeriodIndex;
    screens.findTovar->setLinks(std::move(links));
}

void linkInventory(TfrmMain &main, const DeskScreens &screens)
{
    InventarizationLinks links;
    // Editing is refused when there is no settings form or the current user lacks the
    // inventory-edit right.
    links.canEdit = [] { return frmConfig && hasRight(frmConfig->CurrentUserRights, Right::EN_INVENTAR_EDIT); };
    links.backup = [&main](const QString &prefix) {
        // Connection parameters come from the settings form at the moment of each backup, so the
        // latest saved settings are used.
        const DeskSettings settings = frmConfig->settings();
        ConnectionParams connection{settings.dbName, settings.dbUser, settings.dbPassword, settings.dbCharset,
                                    settings.dbClientLibrary};
        WidgetBackupView view(&main, main.ProgressBar, [&main](const QString &text) { main.setStatusPanelText(0, text); });
        BackupDatabase(prefix, connection, view);
    };
    links.userId = [] { return frmConfig ? frmConfig->CurrentUserId : 0; };
    TmdData *data = main.data();
    links.loadCatalogue = [data] { etalon::LoadEtalonNames(data->DB, openingprogress::current()); };
    links.closePeriodToYesterday = [] {
        frmConfig->dtNakladClosed->setDate(QDate::currentDate().addDays(-1));
        frmConfig->SaveSettings();
    };
    TfrmAssortiment *stock = screens.assortiment;
    links.recount = [stock] { stock->btnRecalcAssortimentClick(); };
    screens.inventarization->setLinks(std::move(links));
    main.setWorkForm(tabs::Tab::Inventarization, screens.inventarization);
}

// Per tab: where the stock list's picks go and which control takes the focus.
void tabOpened(const DeskScreens &screens, tabs::Tab tab)
{
    switch (tab) {
    case tabs::Tab::Check:
        // The receipt tab sends stock picks to the receipt and focuses its grid; the Naklad tab
        // switches the direction to DirRashodNaklad.
        screens.assortiment->cmbDirect->setCurrentIndex(TfrmAssortiment::DirCheck);
        screens.check->DBGridEh1->setFocus();
        break;
    case tabs::Tab::Naklad:
        screens.assortiment->cmbDirect->setCurrentIndex(TfrmAssortiment::DirRashodNaklad);
        break;
    case tabs::Tab::Assortiment:
        screens.assortiment->edtFindByName->setFocus();
        break;
    default:
        break;
    }
}

}

DeskScreens CreateDeskScreens(TfrmMain &main)
{
    DeskScreens screens;
    TmdData *data = main.data();
    // Without a data module or settings form every pointer in the result stays null.
    if (!data || !frmConfig)
        return screens;
    // Picker and finder are parented to the main window; the stock and receipt forms get no parent
    // here and are handed to setWorkForm.
    screens.selClient = new TfrmSelClient(data->DB, &main);
    screens.findTovar = new TfrmFindTovar(&main);
    screens.assortiment = new TfrmAssortiment(data->DB);
    screens.check = new TfrmCheck(data->DB);
    // Linking comes after all four forms exist, since each link set points at the other forms.
    linkReceipt(main, screens);
    linkStock(main, screens);
    linkPicker(main, screens);
    main.setWorkForm(tabs::Tab::Check, screens.check);
    main.setWorkForm(tabs::Tab::Assortiment, screens.assortiment);
    screens.inventarization = new TfrmInventarization(data->DB);
    linkInventory(main, screens);

    TfrmMain::ScreenHooks hooks;
    hooks.afterSnapshotFill = [screens] {
        screens.check->Tag = 0;
        try {
            screens.assortiment->AssortimentEvents.start();
        } catch (const fb::Error &) {
            // The list then refreshes with the next filter or recount only.
        }
    };
    hooks.confirmLogout = [screens] { return screens.check->ConfirmLogout(); };
    // Event listening stops before logout, the counterpart of the start after a snapshot fill.
    hooks.beforeLogout = [screens] { screens.assortiment->AssortimentEvents.stop(); };
    hooks.afterTabOpened = [screens](tabs::Tab tab) { tabOpened(screens, tab); };
    main.setScreenHooks(std::move(hooks));
    return screens;
}
