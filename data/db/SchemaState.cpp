/*
 * Reads, in one statement inside the caller's transaction, the BASE_VERSION generator and the
 * facts that decide whether a database at the current version still needs completion work.
 * lengthOf and plainPasswordCount build subqueries that are spliced into the select list. read
 * binds their parameters and folds five checks into one flag. It turns engine errors into an empty
 * result, except when the connection itself is lost.
 */
#include "data/db/SchemaState.h"

#include "data/db/FinalRules.h"
#include "data/db/PasswordHash.h"
#include "data/db/SchemaCompletion.h"
#include "data/db/UserPasswords.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace schemastate {
namespace {

QString lengthOf(const char *table, const char *column)
{
    // The names go into the text as literals, not as parameters; read passes only fixed table and
    // column names.
    return QStringLiteral("(select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r"
                          " join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE"
                          " where r.RDB$RELATION_NAME = '%1' and r.RDB$FIELD_NAME = '%2')")
        .arg(QLatin1String(table), QLatin1String(column));
}

QString plainPasswordCount()
{
    QStringList hashForms;
    // There is one :PREFIXi condition per known hash prefix. With two prefixes, for example, the
    // subquery counts users whose password starts with neither :PREFIX0 nor :PREFIX1.
    for (std::size_t i = 0; i < passwordhash::kHashPrefixes.size(); ++i)
        hashForms << QStringLiteral("PASSWORD_USER starting with :PREFIX%1").arg(i);
    return QStringLiteral("(select count(*) from TBL_USERS where not (") + hashForms.join(QStringLiteral(" or ")) + QStringLiteral("))");
}

}

std::optional<State> read(fb::Attachment &db, fb::Transaction &tr)
{
    // The statement is prepared in tr, so tr must be running first.
    tr.ensureStarted();
    try {
        fb::Statement state(db, tr,
                            QStringLiteral("select gen_id(BASE_VERSION, 0), ") + lengthOf("TBL_PROG_PARAMS", "VALUE_PARAM") + QStringLiteral(", ")
                                + lengthOf("TBL_USERS", "PASSWORD_USER")
                                + QStringLiteral(", (select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = :UNIQUE_NAME)")
                                + QStringLiteral(", RDB$DESCRIPTION, ") + plainPasswordCount() + QStringLiteral(" from RDB$DATABASE"));
        state.setParam(QStringLiteral("UNIQUE_NAME"), QString::fromLatin1(userpasswords::kUniquePassword));
        for (std::size_t i = 0; i < passwordhash::kHashPrefixes.size(); ++i)
            state.setParam(QStringLiteral("PREFIX%1").arg(i), QString::fromLatin1(passwordhash::kHashPrefixes[i]));
        state.execute();
        if (!state.next())
            return std::nullopt;
        // complete needs all five facts: value width at least kSettingsValueLength, password width
        // at least kHashColumnLength, the unique constraint present, RDB$DESCRIPTION equal to
        // finalrules::mark(), and zero plain passwords. A missing column reads as length 0, so the
        // flag comes out false.
        const State read{state.value(0).toInt(), state.value(1).toInt() >= schemacompletion::kSettingsValueLength
                                                     && state.value(2).toInt() >= userpasswords::kHashColumnLength && state.value(3).toInt() > 0
                                                     && state.value(4).toString() == finalrules::mark() && state.value(5).toInt() == 0};
        state.close();
        return read;
    } catch (const fb::Error &) {
        // Any other engine error, such as a missing table in an old schema, makes the caller fall
        // back to reading the version alone.
        if (!db.isConnected())
            throw;
    }
    return std::nullopt;
}

}
