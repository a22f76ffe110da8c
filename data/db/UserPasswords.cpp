#include "data/db/UserPasswords.h"

#include "data/db/PasswordHash.h"
#include "data/db/SchemaInfo.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace userpasswords {
namespace {

QString userColumns() { return QStringLiteral("ID, NAME_USER, PASSWORD_USER, ") + kUserRightColumns.join(QStringLiteral(", ")); }

UserParams readUser(fb::Statement &select)
{
    UserParams user;
    user.id = select.value(QStringLiteral("ID")).toInt();
    user.name = select.value(QStringLiteral("NAME_USER")).toString();
    for (int i = 0; i < kUserRightColumns.size(); ++i)
        user.rights[size_t(i)] = select.value(kUserRightColumns[i]).toInt() == 1;
    return user;
}

// A user row as the login reads it: the rights and the stored hash.
struct StoredUser
{
    UserParams user;
    QString hash;
};

QList<StoredUser> readUsers(fb::Attachment &db, fb::Transaction &tr)
{
    fb::Statement select(db, tr, QStringLiteral("select ") + userColumns() + QStringLiteral(" from TBL_USERS order by ID"));
    QList<StoredUser> users;
    select.execute();
    while (select.next())
        users.append({readUser(select), select.value(QStringLiteral("PASSWORD_USER")).toString()});
    return users;
}

// At most this many checks at once: each takes passwordhash::kMemLimit of memory.
constexpr unsigned kMaxParallelChecks = 4;

// The index of the first hash (in list order) that the password verifies, or -1.
// The hashes are checked on up to kMaxParallelChecks threads; a thread stops taking
// hashes once one before its next has matched.
qsizetype firstMatch(const QList<StoredUser> &users, const QString &password)
{
    const qsizetype count = users.size();
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> found{count};
    const auto check = [&] {
        for (qsizetype i = next++; i < count && i < found; i = next++) {
            if (!passwordhash::verify(users[i].hash, password))
                continue;
            qsizetype current = found;
            while (i < current && !found.compare_exchange_weak(current, i)) {}
        }
    };
    const unsigned threads =
        std::min<unsigned>({unsigned(std::max(1, QThread::idealThreadCount())), kMaxParallelChecks, unsigned(std::max<qsizetype>(count, 1))});
    {
        std::vector<std::jthread> workers;
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back(check);
        check();
    }
    return found < count ? found.load() : -1;
}

std::optional<StoredUser> findStored(fb::Attachment &db, fb::Transaction &tr, const QString &password)
{
    const QList<StoredUser> users = readUsers(db, tr);
    const qsizetype index = firstMatch(users, password);
    if (index < 0)
        return std::nullopt;
    return users[index];
}

// Stores a hash of today's costs in place of `found`'s older one, only while the row
// still holds that older hash; a failure leaves the old hash, tried again next time.
void rehash(fb::Attachment &db, const StoredUser &found, const QString &password)
{
    try {
        const QString fresh = passwordhash::hash(password);
        fb::Transaction tr(db);
        fb::Statement update(db, tr, QStringLiteral("update TBL_USERS set PASSWORD_USER = :NEW_HASH where ID = :ID and PASSWORD_USER = :OLD_HASH"));
        update.setParam(QStringLiteral("NEW_HASH"), fresh);
        update.setParam(QStringLiteral("ID"), found.user.id);
        update.setParam(QStringLiteral("OLD_HASH"), found.hash);
        update.execute();
        tr.commit();
    } catch (const std::exception &) {
        if (!db.isConnected())
            throw;
    }
}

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
        schemainfo::runDdl(db, QStringLiteral("ALTER TABLE TBL_USERS ADD CONSTRAINT ") + constraint + QStringLiteral(" UNIQUE (PASSWORD_USER)"));
}

}

std::optional<UserParams> findByPassword(fb::Attachment &db, fb::Transaction &tr, const QString &password)
{
    const std::optional<StoredUser> found = findStored(db, tr, password);
    if (!found)
        return std::nullopt;
    return found->user;
}

std::optional<UserParams> logIn(fb::Attachment &db, fb::Transaction &tr, const QString &password)
{
    const std::optional<StoredUser> found = findStored(db, tr, password);
    if (!found)
        return std::nullopt;
    if (passwordhash::needsRehash(found->hash))
        rehash(db, *found, password);
    return found->user;
}

bool isTaken(fb::Attachment &db, fb::Transaction &tr, const QString &password, int exceptUserId)
{
    const std::optional<UserParams> owner = findByPassword(db, tr, password);
    return owner && owner->id != exceptUserId;
}

void convertPlainPasswords(fb::Attachment &db)
{
    widenPasswordColumn(db);
    QList<QPair<int, QString>> plain;
    {
        // Read-only: a database without plain passwords is left unwritten.
        fb::Transaction read(db, fb::TransactionOptions{.readOnly = true});
        fb::Statement select(db, read, QStringLiteral("select ID, PASSWORD_USER from TBL_USERS order by ID"));
        select.execute();
        while (select.next()) {
            const QString stored = select.value(QStringLiteral("PASSWORD_USER")).toString();
            if (!passwordhash::isHash(stored))
                plain.append({select.value(QStringLiteral("ID")).toInt(), stored});
        }
        read.commit();
    }
    if (plain.isEmpty())
        return;
    fb::Transaction tr(db);
    fb::Statement update(db, tr,
                         QStringLiteral("update TBL_USERS set PASSWORD_USER = :PASSWORD_USER"
                                        " where ID = :ID and PASSWORD_USER = :PLAIN"));
    for (const auto &[id, password] : plain) {
        update.setParam(QStringLiteral("PASSWORD_USER"), passwordhash::hash(password));
        update.setParam(QStringLiteral("ID"), id);
        update.setParam(QStringLiteral("PLAIN"), password);
        update.execute();
    }
    tr.commit();
}

}
