/*
 * Builds the cashier's screens and ties them together through link structures of callbacks: each
 * link function fills one screen's links from the main window, its model and services, and the
 * other screens, then hands the screen to its tab. Most callbacks capture the main window, model
 * or services by reference and read settings, rights and tab state when called, so they follow
 * later logins and settings changes. createScreens runs the link functions in an order some of
 * them depend on, then installs hooks through which the main window calls into the screens after
 * data fills, around logout and on tab changes.
 */
#include "workplace/main/DeskScreens.h"

#include "workplace/app/DeskApplication.h"

#include "workplace/stock/UFormAssortiment.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/stock/StockRequests.h"
#include "workplace/stock/UFormFindTovar.h"
#include "workplace/client/UFormSelClient.h"
#include "workplace/main/ReceiptSettingsLink.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"
#include "workplace/reserved/UFormReserved.h"
#include "workplace/docs/UFormDocs.h"
#include "workplace/naklad/UFormRashodNakl.h"
#include "workplace/kkmreports/UFormOtch.h"
#include "workplace/revenue/UFormPaysSum.h"

#include "data/reports/BackupDatabase.h"
#include "workplace/inventory/UFormInventarization.h"
#include "workplace/inventory/UFormStartInventarization.h"
#include "workplace/kartoteka/UFormProductMovement.h"
#include "workplace/kartoteka/UFormTovars.h"
#include "workplace/printlist/UFormListToPrint.h"
#include "workplace/reportspage/UFormOtch.h"

#include "data/db/UData.h"
#include "data/db/IOpeningProgress.h"
#include "data/stock/RecountJob.h"
#include "data/stock/StockLookup.h"
#include "data/inventory/xls/InventoryFromXls.h"
#include "data/ui/PrintMenu.h"
#include "data/webservice/EtalonNamesLoad.h"
#include "platform/db/Error.h"
#include "platform/grid/DataGrid.h"

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>

namespace {

using desk::DeskModel;

// The services as the screens' links ask for them.
std::function<void()> recount(desk::DeskServices &services)
{
    // Captures the recount job by reference, so the services must outlive every screen holding
    // this callback.
    return [&job = *services.recount] { desk::runRecount(job); };
}

// The receipt's and the outgoing invoice's scanned or typed text: the picked stock line
// goes where the picks point.
std::function<void(const QString &)> pickStockLine(desk::DeskServices &services, const DeskScreens &screens)
{
    // The direction is read on each call, so the tab-open hook that sets it decides whether a
    // scanned line goes to the receipt or to the outgoing invoice.
    return [&lookup = *services.stockLookup, &direction = services.pickDirection, receipt = screens.check,
            invoice = screens.rashodNaklad](const QString &text) { desk::pickStockLine(lookup, desk::documentOf(direction.get(), receipt, invoice), text); };
}

FiscalRegisterFactory registers(desk::DeskServices &services)
{
    // Every register opened by the linked screens goes through the services' openRegister with the
    // type and password the screen passes.
    return [&services](int type, const QString &password) { return services.openRegister(type, password); };
}

std::function<void()> exchangeTimer(TfrmMain &main)
{
    return [&application = main.application()] { application.runExchangeTimer(); };
}

std::function<int()> expiryPeriodIndex(const DeskModel &model)
{
    return [&model] { return model.settings().gDateSrokIndex; };
}

void linkReceipt(TfrmMain &main, const DeskScreens &screens)
{
    CheckLinks links;
    links.registers = registers(main.services());
    desk::linkSettingsView(links, *main.model());
    links.searchStock = pickStockLine(main.services(), screens);
    links.isTabActive = [&main] { return main.activeTab() == tabs::Tab::Check; };
    links.clientPicker = screens.selClient;
    links.buildPrintMenu = [](QMenu *menu, QWidget *form) { BuildPrintMenu(form, menu, QString()); };
    links.afterHold = exchangeTimer(main);
    links.connectionLost = [&main] { main.connectionLost(); };
    links.invoiceHandOff = screens.rashodNaklad;
    links.revenueWindow = [revenue = screens.paysSum] { revenue->execute(); };
    // The register reports window logs out itself after a Z report with backup.
    links.registerReports = [reports = screens.registerReports] {
        reports();
        return false;
    };
    screens.check->setLinks(std::move(links));
}

void linkStock(TfrmMain &main, const DeskScreens &screens)
{
    AssortimentLinks links;
    links.services = &main.services();
    links.receipt = screens.check;
    links.invoice = screens.rashodNaklad;
    links.picker = screens.findTovar;
    links.expiryPeriodIndex = expiryPeriodIndex(*main.model());
    screens.assortiment->setLinks(std::move(links));
}

void linkPicker(TfrmMain &main, const DeskScreens &screens)
{
    stock::StockLookup &lookup = *main.services().stockLookup;
    // The lookup delegates choosing among found rows to the picker window's chooseFrom.
    lookup.setChooser([picker = screens.findTovar](const QString &text, const StockRowsModel &rows) { return picker->chooseFrom(text, rows); });
    FindTovarLinks links;
    // Returns a pointer to the lookup's own result rows rather than a copy.
    links.searchStock = [&lookup](const QString &text) { return &lookup.search(text); };
    links.settings = main.settingsStore();
    links.computerName = main.ComputerName;
    links.expiryPeriodIndex = expiryPeriodIndex(*main.model());
    screens.findTovar->setLinks(std::move(links));
}

void linkHeldReceipts(TfrmMain &main, const DeskScreens &screens)
{
    ReservedLinks links;
    links.receipt = screens.check;
    links.receiptTabVisible = [&main] { return main.isTabVisible(tabs::Tab::Check); };
    links.invoiceTabVisible = [&main] { return main.isTabVisible(tabs::Tab::Naklad); };
    // Rights are read from the current user on each call, so a later login changes them without
    // relinking.
    links.canViewInvoices = [&model = *main.model()] { return model.currentUser().has(Right::EN_NAKLAD_VIEW); };
    links.showCount = [&main](int count) { main.showHeldCount(count); };
    links.toReceiptTab = [&main] { main.switchToTab(tabs::Tab::Check, TfrmMain::TabSwitch::User); };
    links.runExchangeTimer = exchangeTimer(main);
    links.settings = main.settingsStore();
    links.computerName = main.ComputerName;
    links.invoiceHandOff = screens.rashodNaklad;
    screens.reserved->setLinks(std::move(links));
    main.setWorkForm(tabs::Tab::Reservation, screens.reserved);
}

void linkDocs(TfrmMain &main, const DeskScreens &screens)
{
    const DeskModel &model = *main.model();
    CheckLinks receiptLinks;
    desk::linkSettingsView(receiptLinks, model);
    DocsLinks links;
    // The receipt links serve only to obtain the settings callback from linkSettingsView; the rest
    // of them is dropped.
    links.settings = receiptLinks.settings;
    links.registers = registers(main.services());
    links.recount = recount(main.services());
    links.showHeldReceipts = [&main] { main.switchToTab(tabs::Tab::Reservation); };
    links.canEditPrihod = [&model] { return model.currentUser().has(Right::EN_PRIHOD_EDIT); };
    links.canEditRashod = [&model] { return model.currentUser().has(Right::EN_RASHOD_EDIT); };
    // The stock search (without the pick, which would add the line to the receipt);
    // the picker chooses from that list.
    links.pickStockLine = [picker = screens.findTovar](const QString &text) { return picker->chooseFromSearch(text); };
    links.settingsStore = main.settingsStore();
    links.computerName = main.ComputerName;
    screens.docs->setLinks(std::move(links));
    main.setWorkForm(tabs::Tab::Docs, screens.docs);
}

void docsTabOpened(TfrmDocs &docs, const DeskModel &model)
{
    const CurrentUser user = model.currentUser();
    // Runs on each opening of the Docs tab, so the rights of whoever is logged in then decide what
    // the screen allows.
    docs.applyRights(user.has(Right::EN_PRIHOD_VIEW), user.has(Right::EN_PRIHOD_EDIT), user.has(Right::EN_RASHOD_VIEW), user.has(Right::EN_RASHOD_EDIT));
}

void linkInvoice(TfrmMain &main, const DeskScreens &screens)
{
    RashodNakladLinks links;
    const DeskModel &model = *main.model();
    links.payTypeIds = [&model] { return model.payTypeIds(); };
    // Pay types are read from the settings on each call, so a settings change reaches the
    // invoice's pay buttons.
    links.payButtonTypes = [&model] { return model.settings().payTypes; };
    links.recount = recount(main.services());
    links.showTab = [&main] {
        // The invoice tab may be hidden, so it is made visible before the switch.
        main.sPageControl1->setTabVisible(int(tabs::Tab::Naklad), true);
        main.switchToTab(tabs::Tab::Naklad);
    };
    links.toReceiptTab = [&main] { main.switchToTab(tabs::Tab::Check); };
    links.searchStock = pickStockLine(main.services(), screens);
    links.hotKeyHandled = [&model = *main.model()] { return model.hotKeys().keyHandled(); };
    links.buildPrintMenu = [](QMenu *menu, QWidget *form) { BuildPrintMenu(form, menu, QString()); };
    links.clientPicker = screens.selClient;
    screens.rashodNaklad->setLinks(std::move(links));
}

void linkRegisterReports(TfrmMain &main, DeskScreens &screens)
{
    KKMOtchLinks links;
    links.registers = registers(main.services());
    const DeskModel &model = *main.model();
    links.settings = [&model] { return model.settings(); };
    // Backs up through the main window's backupNow with the prefix used after a Z report.
    links.backupDatabase = [&main] { main.backupNow(backup::prefixAfterZReport()); };
    screens.kkmOtch->setLinks(std::move(links));
    TfrmKKMOtch *window = screens.kkmOtch;
    screens.registerReports = [&main, &model, window] {
        // Only a Z report (kind 2) with backupWithZOtch set in the settings leads to the Enter
        // tab; X and section reports, a closed dialog (0) and a Z report without backup leave the
        // tab as it is.
        if (window->execute() == 2 && model.settings().backupWithZOtch)
            main.switchToTab(tabs::Tab::Enter, TfrmMain::TabSwitch::User);
    };
}

void linkInventory(TfrmMain &main, const DeskScreens &screens)
{
    InventarizationLinks links;
    DeskModel &model = *main.model();
    links.canEdit = [&model] { return model.currentUser().has(Right::EN_INVENTAR_EDIT); };
    links.backup = [&main](const QString &prefix) { main.backupNow(prefix); };
    links.userId = [&model] { return model.currentUser().id; };
    TmdData *data = main.data();
    // The catalogue load runs inside runWithCatalogueProgress and reports to whichever opening
    // progress is current at call time.
    links.loadCatalogue = [data] { runWithCatalogueProgress([data] { etalon::LoadEtalonNames(data->DB, openingprogress::current()); }); };
    links.loadSpreadsheet = [data, screen = screens.inventarization](const QString &file) {
        // Loads into the inventory screen's own transaction TrInv, passing the data module's
        // transaction as well.
        return xls::LoadInventoryFromXLS(data->DB, screen->TrInv, data->Tr, file, openingprogress::current());
    };
    // Run on any day d it sets d minus one, crossing month and year ends as QDate::addDays does.
    links.closePeriodToYesterday = [&model] { model.setStartDataWork(QDate::currentDate().addDays(-1)); };
    links.recount = recount(main.services());
    screens.inventarization->setLinks(std::move(links));
    main.setWorkForm(tabs::Tab::Inventarization, screens.inventarization);
}

// The print list, the goods screen and the reports page.
void linkPrintCard(TfrmMain &main, DeskScreens &screens)
{
    TmdData *data = main.data();
    // Not null here: createScreens returns before any link function when the data module is
    // missing.
    screens.listToPrint = new TfrmListToPrint(data->DB, data->Tr, &main);
    ListToPrintLinks print;
    const DeskModel &model = *main.model();
    print.orgName = [&model] { return model.settings().nameOrg; };
    print.etiketkaTemplate = [&model] { return model.settings().formEtiketka; };
    print.cennikTemplate = [&model] { return model.settings().formCennik; };
    print.stelagTemplate = [&model] { return model.settings().formStelag; };
    screens.listToPrint->setLinks(std::move(print));
    TfrmListToPrint *list = screens.listToPrint;
    // Set on the links already installed by linkStock, which must therefore run first or its
    // setLinks would replace this callback.
    screens.assortiment->links().showPrintList = [list] { list->showModal(); };

    screens.productMovement = new TfrmProductMovement(&main);
    // The movement window takes its placement from the settings store under the section the picker
    // reports.
    screens.productMovement->setPlacement(main.settingsStore(), screens.findTovar->placementSection());
    screens.tovars = new TfrmTovars(data->DB, screens.productMovement);
    main.setWorkForm(tabs::Tab::Kartoteka, screens.tovars);

    screens.otch = new TfrmOtch;
    OtchLinks reports;
    fb::Attachment *db = &data->DB;
    // The connection options are read when the reports page asks, not copied now.
    reports.connection = [db] { return db->options(); };
    reports.clientLibrary = [&model] { return model.settings().dbClientLibrary; };
    screens.otch->setLinks(std::move(reports));
    main.setWorkForm(tabs::Tab::Otch, screens.otch);
}

// Each screen's hot-key actions on its tab. The active stock or count screen's
// "Расфасовать товар" comes before the receipt's.
void bindHotKeys(TfrmMain &main, const DeskScreens &screens)
{
    screens.check->bindHotKeys(main.screenActions(tabs::Tab::Check));
    screens.assortiment->bindHotKeys(main.screenActions(tabs::Tab::Assortiment));
    screens.inventarization->bindHotKeys(main.screenActions(tabs::Tab::Inventarization));
}

// Per tab: where the stock list's picks go and which control takes the focus.
void tabOpened(TfrmMain &main, const DeskScreens &screens, tabs::Tab tab)
{
    // The pick direction is set only for the receipt and invoice tabs; other tabs leave it
    // unchanged here, so stock picks keep going to the document set last.
    switch (tab) {
    case tabs::Tab::Check:
        main.services().pickDirection.set(desk::PickDirection::Receipt);
        screens.check->DBGridEh1->setFocus();
        break;
    case tabs::Tab::Naklad: main.services().pickDirection.set(desk::PickDirection::Invoice); break;
    case tabs::Tab::Assortiment: screens.assortiment->edtFindByName->setFocus(); break;
    case tabs::Tab::Docs: docsTabOpened(*screens.docs, *main.model()); break;
    default: break;
    }
}

}

DeskScreens desk::createScreens(TfrmMain &main)
{
    DeskScreens screens;
    TmdData *data = main.data();
    // Any missing piece returns a DeskScreens whose pointers are all null and whose
    // registerReports is empty.
    if (!data || !main.model() || !main.services().stockLookup || !main.services().recount)
        return screens;
    screens.selClient = new TfrmSelClient(data->DB, &main);
    screens.findTovar = new TfrmFindTovar(&main);
    screens.assortiment = new TfrmAssortiment(data->DB);
    screens.check = new TfrmCheck(data->DB);
    screens.docs = new TfrmDocs(data->DB);
    screens.reserved = new TfrmReserved(data->DB);
    screens.rashodNaklad = new TfrmRashodNaklad(data->DB);
    // The reports window gets the data module's shared transaction, which its information block
    // query starts when needed.
    screens.kkmOtch = new TfrmKKMOtch(data->DB, data->Tr, &main);
    screens.paysSum = new TfrmPaysSum(data->DB, &main);
    screens.paysSum->buildPrintMenu = [](QMenu *menu, QWidget *form) { BuildPrintMenu(form, menu, QString()); };
    // Must precede linkReceipt, which copies screens.registerReports into the receipt's links; run
    // later, the receipt would keep an empty function.
    linkRegisterReports(main, screens);
    linkReceipt(main, screens);
    linkStock(main, screens);
    linkPicker(main, screens);
    linkHeldReceipts(main, screens);
    linkDocs(main, screens);
    linkInvoice(main, screens);
    linkPrintCard(main, screens);
    // The receipt, stock and invoice screens go into their tabs only after all their links are
    // set.
    main.setWorkForm(tabs::Tab::Check, screens.check);
    main.setWorkForm(tabs::Tab::Assortiment, screens.assortiment);
    main.setWorkForm(tabs::Tab::Naklad, screens.rashodNaklad);
    // Created after linkPrintCard and before linkInventory and bindHotKeys, which both use the
    // pointer.
    screens.inventarization = new TfrmInventarization(data->DB);
    linkInventory(main, screens);
    bindHotKeys(main, screens);

    TfrmMain::ScreenHooks hooks;
    // The hooks copy the struct by value after every screen exists, so they keep working after the
    // local struct is returned.
    hooks.afterSnapshotFill = [screens] {
        screens.check->Tag = 0;
        try {
            // Only fb::Error is caught; any other exception leaves the hook.
            screens.assortiment->AssortimentEvents.start();
        } catch (const fb::Error &) {
            // The list then refreshes with the next filter or recount only.
        }
    };
    // The receipt decides whether logout may proceed.
    hooks.confirmLogout = [screens] { return screens.check->confirmLogout(); };
    // Event listening stops before logout and starts again with the next snapshot fill through
    // afterSnapshotFill.
    hooks.beforeLogout = [screens] { screens.assortiment->AssortimentEvents.stop(); };
    hooks.afterTabOpened = [&main, screens](tabs::Tab tab) { tabOpened(main, screens, tab); };
    hooks.invoiceQuestionAnswered = [invoice = screens.rashodNaklad](int answer) { invoice->leaveAsAnswered(answer); };
    main.setScreenHooks(std::move(hooks));
    return screens;
}
