#include "data/db/UserPasswords.h"

#include "data/db/PasswordHash.h"
#include "data/db/SchemaInfo.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace userpasswords {
namespace {

QString userColumns()
{
    return QStringLiteral("ID, NAME_USER, PASSWORD_USER, ") + kUserRightColumns.join(QStringLiteral(", "));
}

UserParams readUser(fb::Statement &select)
{
    UserParams user;
    user.id = select.value(QStringLiteral("ID")).toInt();
    user.name = select.value(QStringLiteral("NAME_USER")).toString();
    for (int i = 0; i < kUserRightColumns.size(); ++i)
        user.rights[size_t(i)] = select.value(kUserRightColumns[i]).toInt() == 1;
    return user;
}

const char *const kUniquePassword = "UNQ1_TBL_USERS";

// Each step looks at the schema first, so the conversion picks up wherever an earlier
// run stopped: the constraint dropped, the column widened, the constraint back.
void widenPasswordColumn(fb::Attachment &db)
{
    const QString constraint = QString::fromLatin1(kUniquePassword);
    if (schemainfo::columnLength(db, QStringLiteral("TBL_USERS"), QStringLiteral("PASSWORD_USER")) < kHashColumnLength) {
        if (schemainfo::constraintExists(db, constraint))
            schemainfo::runDdl(db, QStringLiteral("ALTER TABLE TBL_USERS DROP CONSTRAINT ") + constraint);
        schemainfo::runDdl(db, QStringLiteral("ALTER TABLE TBL_USERS ALTER PASSWORD_USER TYPE VARCHAR(%1)").arg(kHashColumnLength));
    }
    if (!schemainfo::constraintExists(db, constraint))
        schemainfo::runDdl(db, QStringLiteral("ALTER TABLE TBL_USERS ADD CONSTRAINT ") + constraint
                                   + QStringLiteral(" UNIQUE (PASSWORD_USER)"));
}

}

std::optional<UserParams> findByPassword(fb::Attachment &db, fb::Transaction &tr, const QString &password)
{
    fb::Statement select(db, tr, QStringLiteral("select ") + userColumns() + QStringLiteral(" from TBL_USERS order by ID"));
    select.execute();
    while (select.next()) {
        if (passwordhash::verify(select.value(QStringLiteral("PASSWORD_USER")).toString(), password)) {
            UserParams user = readUser(select);
            select.close();
            return user;
        }
    }
    return std::nullopt;
}

bool isTaken(fb::Attachment &db, fb::Transaction &tr, const QString &password, int exceptUserId)
{
    const std::optional<UserParams> owner = findByPassword(db, tr, password);
    return owner && owner->id != exceptUserId;
}

void convertPlainPasswords(fb::Attachment &db)
{
    widenPasswordColumn(db);
    fb::Transaction tr(db);
    fb::Statement select(db, tr, QStringLiteral("select ID, PASSWORD_USER from TBL_USERS order by ID"));
    fb::Statement update(db, tr, QStringLiteral("update TBL_USERS set PASSWORD_USER = :PASSWORD_USER where ID = :ID"));
    QList<QPair<int, QString>> plain;
    select.execute();
    while (select.next()) {
        const QString stored = select.value(QStringLiteral("PASSWORD_USER")).toString();
        if (!passwordhash::isHash(stored))
            plain.append({select.value(QStringLiteral("ID")).toInt(), stored});
    }
    for (const auto &[id, password] : plain) {
        update.setParam(QStringLiteral("PASSWORD_USER"), passwordhash::hash(password));
        update.setParam(QStringLiteral("ID"), id);
        update.execute();
    }
    tr.commit();
}

}
