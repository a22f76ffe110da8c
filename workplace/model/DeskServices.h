#pragma once
#include "data/receipt/FiscalRegister.h"
#include "workplace/model/PickDirection.h"

#include <QString>
#include <functional>
#include <memory>

class StockRowsModel;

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

// What the screens ask of each other and of the application. The application
// provides the registers, the model its import timer; the screen that provides a
// service binds it when it is linked, the others ask here and never reach its
// widgets. An unbound service does nothing (and finds nothing).
struct DeskServices
{
    PickDirectionValue pickDirection;
    // The stock screen's recount, as a click of its "Пересчитать остатки".
    std::function<void()> recount = [] {};
    // The stock screen's search for a text as if typed into its search edit; the
    // list that answers (the goods picker's search, the documents' replacement).
    std::function<const StockRowsModel *(const QString &text)> searchStock = [](const QString &) { return static_cast<const StockRowsModel *>(nullptr); };
    // A stock line for a scanned or typed text (the receipt's and the outgoing
    // invoice's search): the stock screen searches and picks it in the system's
    // order of calls (TfrmAssortiment::pickFor) and sends it where pickDirection
    // says, through IStockLineSink::AddStockLine.
    std::function<void(const QString &text)> pickStockLine = [](const QString &) {};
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
