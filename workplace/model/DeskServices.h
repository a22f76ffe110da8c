#pragma once
#include "data/receipt/FiscalRegister.h"
#include "workplace/model/PickDirection.h"

#include <QString>
#include <functional>
#include <memory>

namespace stock {
class RecountJob;
class StockLookup;
}

namespace desk {

// The invoice import the user asks for now.
class IInvoiceImport
{
public:
    virtual ~IInvoiceImport() = default;
    virtual void importNow() = 0;
};

// The fiscal registers: one of a type opened for a register session.
class IRegisters
{
public:
    virtual ~IRegisters() = default;
    virtual std::unique_ptr<FiscalRegister> open(int type, const QString &password) = 0;
};

// What the screens ask of each other and of the application. The application makes
// the objects with the data module's connection before the screens, and they live
// until after them; the screens ask here and never reach each other's widgets.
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
    // The invoice import (the settings form's "Выполнить импорт данных", the hot key).
    IInvoiceImport *import = nullptr;
    // The register of a type for a register session (receipt::RegisterSession opens
    // it with the settings, runs, and always closes it): the payment, the return,
    // the register reports and the unconfirmed-print question ask here.
    IRegisters *registers = nullptr;

    void importNow() const
    {
        if (import)
            import->importNow();
    }
    std::unique_ptr<FiscalRegister> openRegister(int type, const QString &password) const
    {
        return registers ? registers->open(type, password) : std::unique_ptr<FiscalRegister>();
    }
};

}
