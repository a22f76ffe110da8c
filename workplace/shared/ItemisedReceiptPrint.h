#pragma once
#include "data/receipt/ItemisedReceipt.h"
#include "data/receipt/ReceiptSettings.h"
#include "platform/report/Dataset.h"

class QWidget;
namespace report {
class Report;
}

namespace desk {

// The itemised receipt of the settings' template with these lines and values: shown
// in the preview when the settings ask for it, otherwise prepared anew and printed;
// a failure, a template that cannot be loaded among them, is shown as "Ошибка".
void printItemisedReceipt(report::Report &report, const ReceiptSettings &settings, report::DatasetPtr lines, const ItemisedReceiptValues &values,
                          QWidget *parent);

}
