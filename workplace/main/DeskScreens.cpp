#include "workplace/main/DeskScreens.h"

#include "workplace/stock/UFormAssortiment.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/stock/UFormFindTovar.h"
#include "workplace/client/UFormSelClient.h"
#include "workplace/main/ReceiptSettingsLink.h"
#include "workplace/main/UMainForm.h"
#include "workplace/reserved/UFormReserved.h"
#include "workplace/docs/UFormDocs.h"
#include "workplace/payment/KKMFiscalRegister.h"
#include "workplace/naklad/UFormRashodNakl.h"
#include "workplace/kkmreports/UFormOtch.h"
#include "workplace/revenue/UFormPaysSum.h"

#include "data/reports/BackupDatabase.h"
#include "workplace/inventory/UFormInventarization.h"
#include "workplace/inventory/UFormStartInventarization.h"
#include "workplace/config/FileNameEdit.h"
#include "workplace/kartoteka/UFormProductMovement.h"
#include "workplace/kartoteka/UFormTovars.h"
#include "workplace/printlist/UFormListToPrint.h"
#include "workplace/reportspage/UFormOtch.h"

#include "data/db/UData.h"
#include "data/db/IOpeningProgress.h"
#include "data/inventory/xls/InventoryFromXls.h"
#include "data/ui/PrintMenu.h"
#include "data/webservice/EtalonNamesLoad.h"
#include "platform/db/Error.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace {

int expiryPeriodIndex()
{
    return frmConfig ? frmConfig->cbGDateSrok->currentIndex() : 5;
}

void linkReceipt(TfrmMain &main, const DeskScreens &screens)
{
    CheckLinks links;
    desk::linkSettingsView(links, *frmConfig);
    TfrmAssortiment *stock = screens.assortiment;
    links.searchStock = [stock](const QString &text) { desk::searchStockForReceipt(*stock, text); };
    links.isTabActive = [&main] { return main.activeTab() == tabs::Tab::Check; };
    links.clientPicker = screens.selClient;
    links.buildPrintMenu = [](QMenu *menu, QWidget *form) { BuildPrintMenu(form, menu, QString()); };
    links.afterHold = [&main] { main.TimerObmenTimer(); };
    links.connectionLost = [&main] { main.ConnectionLost(); };
    links.invoiceHandOff = screens.rashodNaklad;
    links.revenueWindow = [revenue = screens.paysSum] { revenue->Execute(); };
    // The register reports window logs out itself after a Z report with backup.
    links.registerReports = [reports = screens.registerReports] {
        reports();
        return false;
    };
    screens.check->setLinks(std::move(links));
}

void linkStock(TfrmMain &main, const DeskScreens &screens)
{
    TmdData *data = main.data();
    AssortimentLinks links;
    links.receipt = screens.check;
    links.invoice = screens.rashodNaklad;
    links.picker = screens.findTovar;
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
        stock->edtFindByName->setText(text);
        stock->TimerFindTimer();
        return &stock->list();
    };
    links.settings = main.settingsStore();
    links.computerName = main.ComputerName;
    links.expiryPeriodIndex = expiryPeriodIndex;
    screens.findTovar->setLinks(std::move(links));
}

void linkHeldReceipts(TfrmMain &main, const DeskScreens &screens)
{
    ReservedLinks links;
    links.receipt = screens.check;
    links.receiptTabVisible = [&main] { return main.isTabVisible(tabs::Tab::Check); };
    links.invoiceTabVisible = [&main] { return main.isTabVisible(tabs::Tab::Naklad); };
    links.canViewInvoices = [] { return frmConfig && frmConfig->currentUser().has(Right::EN_NAKLAD_VIEW); };
    links.showCount = [&main](int count) { main.showHeldCount(count); };
    links.toReceiptTab = [&main] { main.sPageControl1->setCurrentIndex(int(tabs::Tab::Check)); };
    links.runExchangeTimer = [&main] { main.TimerObmenTimer(); };
    links.settings = main.settingsStore();
    links.computerName = main.ComputerName;
    links.invoiceHandOff = screens.rashodNaklad;
    screens.reserved->setLinks(std::move(links));
    main.setWorkForm(tabs::Tab::Reservation, screens.reserved);
}

void linkDocs(TfrmMain &main, const DeskScreens &screens)
{
    CheckLinks receiptLinks;
    desk::linkSettingsView(receiptLinks, *frmConfig);
    DocsLinks links;
    links.settings = receiptLinks.settings;
    links.registers = &KKMFiscalRegister::create;
    TfrmAssortiment *stock = screens.assortiment;
    links.recount = [stock] { stock->btnRecalcAssortimentClick(); };
    links.showHeldReceipts = [&main] { main.switchToTab(tabs::Tab::Reservation); };
    links.canEditPrihod = [] { return frmConfig->currentUser().has(Right::EN_PRIHOD_EDIT); };
    links.canEditRashod = [] { return frmConfig->currentUser().has(Right::EN_RASHOD_EDIT); };
    // The stock screen searches the text (without its Enter pick, which would add
    // the line to the receipt); the picker chooses from that list.
    links.pickStockLine = [stock, picker = screens.findTovar](const QString &text) {
        stock->edtFindByName->setText(text);
        stock->TimerFindTimer();
        picker->Prepare(text, stock->list());
        picker->ShowModal();
        return picker->SelectedQuantity > 0 ? picker->SelectedStockLineId : 0;
    };
    links.settingsStore = main.settingsStore();
    links.computerName = main.ComputerName;
    screens.docs->setLinks(std::move(links));
    main.setWorkForm(tabs::Tab::Docs, screens.docs);
}

void docsTabOpened(TfrmDocs &docs)
{
    const CurrentUser user = frmConfig->currentUser();
    docs.ApplyRights(user.has(Right::EN_PRIHOD_VIEW), user.has(Right::EN_PRIHOD_EDIT), user.has(Right::EN_RASHOD_VIEW),
                     user.has(Right::EN_RASHOD_EDIT));
}

void linkInvoice(TfrmMain &main, const DeskScreens &screens)
{
    RashodNakladLinks links;
    links.payTypeIds = [] { return frmConfig->payTypeIds(); };
    links.payButtonTypes = [] { return frmConfig->settings().payTypes; };
    TfrmAssortiment *stock = screens.assortiment;
    links.recount = [stock] { stock->btnRecalcAssortiment->click(); };
    links.showTab = [&main] {
        main.sPageControl1->setTabVisible(int(tabs::Tab::Naklad), true);
        main.switchToTab(tabs::Tab::Naklad);
    };
    links.toReceiptTab = [&main] { main.switchToTab(tabs::Tab::Check); };
    links.searchStock = [stock](const QString &text) { desk::searchStockForReceipt(*stock, text); };
    links.hotKeyHandled = [&main] { return main.HotKeyHandled; };
    links.buildPrintMenu = [](QMenu *menu, QWidget *form) { BuildPrintMenu(form, menu, QString()); };
    links.clientPicker = screens.selClient;
    screens.rashodNaklad->setLinks(std::move(links));
}

void linkRegisterReports(TfrmMain &main, DeskScreens &screens)
{
    KKMOtchLinks links;
    links.settings = [] { return frmConfig->settings(); };
    links.backupDatabase = [&main] { main.backupNow(backup::prefixAfterZReport()); };
    screens.kkmOtch->setLinks(std::move(links));
    TfrmKKMOtch *window = screens.kkmOtch;
    screens.registerReports = [&main, window] {
        if (window->Execute() == 2 && frmConfig->settings().backupWithZOtch) {
            main.sPageControl1->setCurrentIndex(int(tabs::Tab::Enter));
            main.sPageControl1Change(main.sPageControl1);
        }
    };
}

void linkInventory(TfrmMain &main, const DeskScreens &screens)
{
    InventarizationLinks links;
    links.canEdit = [] { return frmConfig && hasRight(frmConfig->CurrentUserRights, Right::EN_INVENTAR_EDIT); };
    links.backup = [&main](const QString &prefix) { main.backupNow(prefix); };
    links.userId = [] { return frmConfig ? frmConfig->CurrentUserId : 0; };
    TmdData *data = main.data();
    links.loadCatalogue = [data] {
        runWithCatalogueProgress([data] { etalon::LoadEtalonNames(data->DB, openingprogress::current()); });
    };
    links.loadSpreadsheet = [data, screen = screens.inventarization](const QString &file) {
        return xls::LoadInventoryFromXLS(data->DB, screen->TrInv, data->Tr, file, openingprogress::current());
    };
    links.closePeriodToYesterday = [] {
        frmConfig->dtNakladClosed->setDate(QDate::currentDate().addDays(-1));
        frmConfig->SaveSettings();
    };
    TfrmAssortiment *stock = screens.assortiment;
    links.recount = [stock] { stock->btnRecalcAssortimentClick(); };
    screens.inventarization->setLinks(std::move(links));
    main.setWorkForm(tabs::Tab::Inventarization, screens.inventarization);
}

// The print list, the goods screen and the reports page.
void linkPrintCard(TfrmMain &main, DeskScreens &screens)
{
    TmdData *data = main.data();
    screens.listToPrint = new TfrmListToPrint(data->DB, data->Tr, &main);
    ListToPrintLinks print;
    TfrmConfig *config = frmConfig;
    print.orgName = [config] { return config->edtNameOrg->text(); };
    print.etiketkaTemplate = [config] { return config->edtFormEtiketka->text(); };
    print.cennikTemplate = [config] { return config->edtFormCennik->text(); };
    print.stelagTemplate = [config] { return config->edtFormStelag->text(); };
    screens.listToPrint->setLinks(std::move(print));
    TfrmListToPrint *list = screens.listToPrint;
    screens.assortiment->links().showPrintList = [list] { list->ShowModal(); };

    screens.productMovement = new TfrmProductMovement(&main);
    screens.productMovement->setPlacement(main.settingsStore(), screens.findTovar->placementSection());
    screens.tovars = new TfrmTovars(data->DB, screens.productMovement);
    main.setWorkForm(tabs::Tab::Kartoteka, screens.tovars);

    screens.otch = new TfrmOtch;
    OtchLinks reports;
    fb::Attachment *db = &data->DB;
    reports.connection = [db] { return db->options(); };
    reports.clientLibrary = config->edtDLLName->text();
    screens.otch->setLinks(std::move(reports));
    main.setWorkForm(tabs::Tab::Otch, screens.otch);
}

// Per tab: where the stock list's picks go and which control takes the focus.
void tabOpened(const DeskScreens &screens, tabs::Tab tab)
{
    switch (tab) {
    case tabs::Tab::Check:
        screens.assortiment->cmbDirect->setCurrentIndex(TfrmAssortiment::DirCheck);
        screens.check->DBGridEh1->setFocus();
        break;
    case tabs::Tab::Naklad:
        screens.assortiment->cmbDirect->setCurrentIndex(TfrmAssortiment::DirRashodNaklad);
        break;
    case tabs::Tab::Assortiment:
        screens.assortiment->edtFindByName->setFocus();
        break;
    case tabs::Tab::Docs:
        docsTabOpened(*screens.docs);
        break;
    default:
        break;
    }
}

}

DeskScreens desk::createScreens(TfrmMain &main)
{
    DeskScreens screens;
    TmdData *data = main.data();
    if (!data || !frmConfig)
        return screens;
    screens.selClient = new TfrmSelClient(data->DB, &main);
    screens.findTovar = new TfrmFindTovar(&main);
    screens.assortiment = new TfrmAssortiment(data->DB);
    screens.check = new TfrmCheck(data->DB);
    screens.docs = new TfrmDocs(data->DB);
    screens.reserved = new TfrmReserved(data->DB);
    screens.rashodNaklad = new TfrmRashodNaklad(data->DB);
    screens.kkmOtch = new TfrmKKMOtch(data->DB, data->Tr, &main);
    screens.paysSum = new TfrmPaysSum(data->DB, &main);
    screens.paysSum->buildPrintMenu = [](QMenu *menu, QWidget *form) { BuildPrintMenu(form, menu, QString()); };
    linkRegisterReports(main, screens);
    linkReceipt(main, screens);
    linkStock(main, screens);
    linkPicker(main, screens);
    linkHeldReceipts(main, screens);
    linkDocs(main, screens);
    linkInvoice(main, screens);
    linkPrintCard(main, screens);
    main.setWorkForm(tabs::Tab::Check, screens.check);
    main.setWorkForm(tabs::Tab::Assortiment, screens.assortiment);
    main.setWorkForm(tabs::Tab::Naklad, screens.rashodNaklad);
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
    hooks.beforeLogout = [screens] { screens.assortiment->AssortimentEvents.stop(); };
    hooks.afterTabOpened = [screens](tabs::Tab tab) { tabOpened(screens, tab); };
    main.setScreenHooks(std::move(hooks));
    return screens;
}
