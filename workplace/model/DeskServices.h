#pragma once
#include "data/receipt/FiscalRegister.h"
#include "workplace/model/PickDirection.h"

#include <QString>
#include <functional>

namespace stock {
class RecountJob;
class StockLookup;
}

namespace desk {

// What the screens ask of each other. The objects are made with the data module's
// connection, before the screens, and live until after them; the screens ask here
// and never reach each other's widgets.
struct DeskServices
{
    PickDirectionValue pickDirection;
    // The stock search and pick: the receipt's and the outgoing invoice's scanned or
    // typed text (sent where pickDirection says), the goods picker's search, the
    // documents' replacement.
    stock::StockLookup *stockLookup = nullptr;
    // The recount with the snapshot rebuild ("Пересчитать остатки"), which the
    // documents, the outgoing invoice, the stock count and the import ask for too.
    stock::RecountJob *recount = nullptr;
    // Runs the invoice import now (the settings form's "Выполнить импорт данных").
    std::function<void()> importNow = [] {};
    // The register of a type for a register session (receipt::RegisterSession opens
    // it with the settings, runs, and always closes it): the payment, the return,
    // the register reports and the unconfirmed-print question ask here.
    FiscalRegisterFactory registers = [](int, const QString &) { return std::unique_ptr<FiscalRegister>(); };
};

}
