#pragma once
#include <optional>

class QWidget;
namespace fb {
class Attachment;
}

namespace desk {

// "Загрузить" of the journal's incoming page (btnLoadPrihodNaklClick): asks the invoice
// number and the supplier, lets the user pick the text file (the dialog "LoadNaklad") and
// writes the document in one transaction. Answers the new document's id; nothing when
// the user cancelled or the file failed (then a box says why, naming the line).
std::optional<int> loadManualInvoice(fb::Attachment &db, QWidget *parent);

}
