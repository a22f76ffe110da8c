#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class IOpeningProgress;
namespace fb {
class Attachment;
}

namespace etalon {

// One catalogue record: column name to text; a column the record lacks is absent (NULL).
using Record = QHash<QString, QString>;

// The nine columns of TBL_ETALON_NAMES a record may carry.
const QStringList &columns();

// The records of "etalon_names.xml" in document order. CR and LF inside a value
// become blanks. Throws std::runtime_error for malformed XML, a nesting deeper
// than the shared limit or an element that names no column.
QList<Record> parseEtalonNames(const QByteArray &xml);

// Replaces TBL_ETALON_NAMES by the web service's catalogue in one transaction of
// its own; any failure (no reply, no archive, no entry, bad XML, a value the
// table refuses) rolls back and leaves the old catalogue. True when replaced.
// `fetch` defaults to the web-service request; `progress` may be null.
bool LoadEtalonNames(fb::Attachment &db, IOpeningProgress *progress, const std::function<std::optional<QByteArray>()> &fetch = {});

}
