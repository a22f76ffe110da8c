#pragma once
#include <functional>

class TfrmAssortiment;
class TfrmCheck;
class TfrmDocs;
class TfrmFindTovar;
class TfrmKKMOtch;
class TfrmInventarization;
class TfrmListToPrint;
class TfrmOtch;
class TfrmProductMovement;
class TfrmTovars;
class TfrmMain;
class TfrmReserved;
class TfrmPaysSum;
class TfrmRashodNaklad;
class TfrmSelClient;

// The cashier's screens, each put into its tab of the main window and linked to
// the others: picks from the stock list go into the receipt, the receipt's name
// and barcode search goes through the stock list.
struct DeskScreens
{
    TfrmCheck *check = nullptr;
    TfrmAssortiment *assortiment = nullptr;
    TfrmFindTovar *findTovar = nullptr;
    TfrmSelClient *selClient = nullptr;
    TfrmReserved *reserved = nullptr;
    TfrmDocs *docs = nullptr;
    TfrmRashodNaklad *rashodNaklad = nullptr;
    TfrmKKMOtch *kkmOtch = nullptr;
    TfrmPaysSum *paysSum = nullptr; // the receipt's "Отчет об оплатах"
    // The receipt's "Кассовые отчеты": the reports window, then the logout after a
    // Z report when a backup goes with it.
    std::function<void()> registerReports;
    TfrmInventarization *inventarization = nullptr;
    TfrmListToPrint *listToPrint = nullptr;
    TfrmTovars *tovars = nullptr;
    TfrmProductMovement *productMovement = nullptr;
    TfrmOtch *otch = nullptr;
};

namespace desk {

// Needs the main window's data module and model; without them (the database did
// not open) nothing is created.
DeskScreens createScreens(TfrmMain &main);

}
