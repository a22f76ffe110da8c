#pragma once
#include "data/db/SchemaBuilder.h"

namespace fb {
class Attachment;
}

// The work after the marker steps of the upgrade script, on a database at the current
// version: what no marker step gives a database that an earlier installation already
// brought to that version. Each part looks first whether it is still needed, so it
// runs at every start and costs a few reads once done.
namespace schemacompletion {

// Width of TBL_PROG_PARAMS.VALUE_PARAM: a protected setting's stored form fits.
inline constexpr int kSettingsValueLength = 1000;

// Widens the settings values to kSettingsValueLength and applies the final forms of
// the mended rules when the database does not hold them yet. A failing statement goes
// to onError (engine message, statement) and is tried again at the next start.
void run(fb::Attachment &db, const SchemaBuilder::StatementErrorHandler &onError);

}
