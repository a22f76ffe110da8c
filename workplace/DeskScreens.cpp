#include "DeskScreens.h"

#include "UFormAssortiment.h"
#include "UFormCheck.h"
#include "UFormConfig.h"
#include "UFormFindTovar.h"
#include "UFormSelClient.h"
#include "UMainForm.h"
#include "config/FileNameEdit.h"
#include "kartoteka/UFormProductMovement.h"
#include "kartoteka/UFormTovars.h"
#include "printlist/UFormListToPrint.h"
#include "reportspage/UFormOtch.h"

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
    LinkSettingsView(links, *frmConfig);
    TfrmAssortiment *stock = screens.assortiment;
    links.searchStock = [stock](const QString &text) { SearchStockForReceipt(*stock, text); };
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
    default:
        break;
    }
}

}

DeskScreens CreateDeskScreens(TfrmMain &main)
{
    DeskScreens screens;
    TmdData *data = main.data();
    if (!data || !frmConfig)
        return screens;
    screens.selClient = new TfrmSelClient(data->DB, &main);
    screens.findTovar = new TfrmFindTovar(&main);
    screens.assortiment = new TfrmAssortiment(data->DB);
    screens.check = new TfrmCheck(data->DB);
    linkReceipt(main, screens);
    linkStock(main, screens);
    linkPicker(main, screens);
    linkPrintCard(main, screens);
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
