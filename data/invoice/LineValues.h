#pragma once
#include "data/invoice/InvoiceSql.h"

#include <QVariant>
#include <array>
#include <optional>

namespace invoice {

class FieldSet;
class WrittenNames;
struct ImportPolicy;

// The parameter values of one line for invoicesql::storeLines, in their declared order.
using LineValues = std::array<QVariant, invoicesql::kLineParamCount>;

// The document's id as its row and its lines take it.
QVariant documentIdOf(const FieldSet &header);

// What a line of a file stores under the policy, its catalogue names noted in `names`;
// nothing for a line the policy leaves out.
std::optional<LineValues> lineValues(const FieldSet &line, const QVariant &documentId, const ImportPolicy &policy, WrittenNames &names);

}
