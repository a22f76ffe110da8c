/*
 * Keeps one process-wide Printers object, system printers by default, which printing code reaches
 * through current(); setCurrent swaps it. SystemPrinters look printers up through QPrinterInfo,
 * while PdfFilePrinters map printer names to PDF file paths.
 */
#include "platform/report/Printers.h"
#include <QPrinterInfo>

namespace report {

namespace {
std::shared_ptr<Printers> &slot()
{
    // Function-local static, created on first use and shared by current() and setCurrent().
    static std::shared_ptr<Printers> printers = std::make_shared<SystemPrinters>();
    return printers;
}
} // namespace

Printers &Printers::current() { return *slot(); }

// Passing null restores the system printers, so current() always has an object to return.
void Printers::setCurrent(std::shared_ptr<Printers> printers) { slot() = printers ? std::move(printers) : std::make_shared<SystemPrinters>(); }

bool SystemPrinters::exists(const QString &name) const
{
    // An empty name asks whether a default printer exists.
    return name.isEmpty() ? !QPrinterInfo::defaultPrinter().isNull() : !QPrinterInfo::printerInfo(name).isNull();
}

std::unique_ptr<QPrinter> SystemPrinters::open(const QString &name) const
{
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Full-page mode puts the origin at the paper's corner, matching prepared item positions
    // measured from the top-left of the paper.
    printer->setFullPage(true);
    return printer;
}

std::unique_ptr<QPrinter> PdfFilePrinters::open(const QString &name) const
{
    // Only names registered with add() open; any other name gives null.
    if (!m_files.contains(name))
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(m_files.value(name));
    printer->setPrinterName(QString());
    printer->setFullPage(true);
    return printer;
}

} // namespace report
