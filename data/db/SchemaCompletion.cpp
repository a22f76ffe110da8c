/*
 * Finishes a database that is already at the current version. It widens
 * TBL_PROG_PARAMS.VALUE_PARAM when its declared length is below kSettingsValueLength, then lets
 * finalrules apply whatever is missing. Because the width is checked first, later runs cost only
 * one read.
 */
#include "data/db/SchemaCompletion.h"

#include "data/db/FinalRules.h"
#include "data/db/SchemaInfo.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"

namespace schemacompletion {
namespace {

void widenSettingsValues(fb::Attachment &db, const SchemaBuilder::StatementErrorHandler &onError)
{
    if (schemainfo::columnLength(db, QStringLiteral("TBL_PROG_PARAMS"), QStringLiteral("VALUE_PARAM")) >= kSettingsValueLength)
        return;
    const QString sql = QStringLiteral("ALTER TABLE TBL_PROG_PARAMS ALTER VALUE_PARAM TYPE VARCHAR(%1)").arg(kSettingsValueLength);
    try {
        schemainfo::runDdl(db, sql);
    } catch (const fb::Error &error) {
        // A lost connection is rethrown; any other engine error goes to onError, and the ALTER is
        // tried again at the next start.
        if (!db.isConnected())
            throw;
        if (onError)
            onError(error.message(), sql);
    }
}

}

void run(fb::Attachment &db, const SchemaBuilder::StatementErrorHandler &onError)
{
    widenSettingsValues(db, onError);
    finalrules::applyWhenMissing(db, onError);
}

}
