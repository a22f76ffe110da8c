#include "DeskScreens.h"

#include "UFormAssortiment.h"
#include "UFormCheck.h"
#include "UFormConfig.h"
#include "UFormFindTovar.h"
#include "UFormSelClient.h"
#include "UMainForm.h"
#include "reserved/UFormReserved.h"
#include "docs/UFormDocs.h"
#include "payment/KKMFiscalRegister.h"

#include "data/db/UData.h"
#include "data/ui/PrintMenu.h"
#include "platform/db/Error.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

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
    screens.check->setLinks(std::move(links));
}

void linkStock(TfrmMain &main, const DeskScreens &screens)
{
    TmdData *data = main.data();
    AssortimentLinks links;
    links.receipt = screens.check;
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
    screens.docs->setLinks(std::move(links));
    main.setWorkForm(tabs::Tab::Docs, screens.docs);
}

void docsTabOpened(TfrmDocs &docs)
{
    const CurrentUser user = frmConfig->currentUser();
    docs.ApplyRights(user.has(Right::EN_PRIHOD_VIEW), user.has(Right::EN_PRIHOD_EDIT), user.has(Right::EN_RASHOD_VIEW),
                     user.has(Right::EN_RASHOD_EDIT));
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
    linkReceipt(main, screens);
    linkStock(main, screens);
    linkPicker(main, screens);
    screens.reserved = new TfrmReserved(data->DB);
    linkHeldReceipts(main, screens);
    linkDocs(main, screens);
    main.setWorkForm(tabs::Tab::Check, screens.check);
    main.setWorkForm(tabs::Tab::Assortiment, screens.assortiment);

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
