#pragma once

class TfrmAssortiment;
class TfrmCheck;
class TfrmFindTovar;
class TfrmListToPrint;
class TfrmOtch;
class TfrmProductMovement;
class TfrmTovars;
class TfrmMain;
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
    TfrmListToPrint *listToPrint = nullptr;
    TfrmTovars *tovars = nullptr;
    TfrmProductMovement *productMovement = nullptr;
    TfrmOtch *otch = nullptr;
};

// Needs the main window's data module and the settings form; without them
// (the database did not open) nothing is created.
DeskScreens CreateDeskScreens(TfrmMain &main);
