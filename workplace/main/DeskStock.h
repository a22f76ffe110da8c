#pragma once
#include "data/stock/RecountJob.h"
#include "data/stock/StockLookup.h"

class TfrmMain;
class TmdData;

namespace desk {

struct DeskServices;

// The stock lookup and the recount the screens share, on the data module's connection,
// put into the services until destroyed: the recount rebuilds the data module's
// snapshot and shows its progress on the main window's progress bar.
class DeskStock
{
public:
    DeskStock(TmdData &data, TfrmMain &main, DeskServices &services);
    ~DeskStock();
    DeskStock(const DeskStock &) = delete;
    DeskStock &operator=(const DeskStock &) = delete;

private:
    DeskServices &services_;
    stock::StockLookup lookup_;
    stock::RecountJob recount_;
};

}
