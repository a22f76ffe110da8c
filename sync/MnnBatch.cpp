/*
 * Fills in missing MNN names of trade names from the web service, one batch per call. LoadMNN
 * counts the names still lacking an MNN, then reads up to limit + 1 of them in SERVER_ID order,
 * starting after last_ and wrapping round to the start. Each name is passed to lookup_, and a
 * non-empty answer that fits is stored. last_ carries over between calls so that successive
 * batches go round the list, while gaveUp_ and outOfTime_ tell why a batch stopped early.
 */
#include "sync/MnnBatch.h"
#include "data/webservice/WebServiceRequests.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <limits>

namespace {

// A null, empty or blank MNN counts as missing.
const char *const kGetCountTN = "select count(*) from TBL_TRADE_NAME"
                                " where SERVER_ID is not null and coalesce(trim(MNN_NAME), '') = ''";
// Together with kGetListUpTo, one pass of the circle: this query gives names after :LAST_ID, and
// the other gives names from the start up to and including it.
const char *const kGetListAfter = "select first (:N) SERVER_ID, TRADE_NAME from TBL_TRADE_NAME"
                                  " where SERVER_ID is not null and coalesce(trim(MNN_NAME), '') = ''"
                                  " and SERVER_ID > :LAST_ID order by SERVER_ID";
const char *const kGetListUpTo = "select first (:N) SERVER_ID, TRADE_NAME from TBL_TRADE_NAME"
                                 " where SERVER_ID is not null and coalesce(trim(MNN_NAME), '') = ''"
                                 " and SERVER_ID <= :LAST_ID order by SERVER_ID";
const char *const kSetMNN = "update TBL_TRADE_NAME set MNN_NAME = :MNN_NAME where SERVER_ID = :SERVER_ID";

struct Name
{
    QVariant serverId;
    QString tradeName;
};

// A count of zero or less runs no query, for when the first part already filled the batch.
void readNames(fb::Statement &list, int count, const QVariant &last, QList<Name> &names)
{
    if (count <= 0)
        return;
    list.setParam(QStringLiteral("N"), count);
    list.setParam(QStringLiteral("LAST_ID"), last);
    list.execute();
    while (list.next())
        names.append({list.value(0), list.value(1).toString()});
    list.close();
}

}

// A missing reply gives an empty MNN and counts as unanswered only when the service was
// unreachable. Any other failure counts as answered without an MNN.
MnnAnswer askMnn(const QString &tradeName)
{
    net::ExchangeFailure failure = net::ExchangeFailure::None;
    const auto lines = webservice::GetMnnByTradeName(tradeName, &failure);
    if (!lines)
        return {QString(), failure == net::ExchangeFailure::Unreachable};
    return mnn::mnnFromReply(*lines);
}

MnnBatch::MnnBatch(fb::Attachment &db, Lookup lookup) : db_(db), lookup_(std::move(lookup)) {}

int MnnBatch::LoadMNN(int limit, const mnn::LoadProgress &progress, const std::function<bool()> &stop)
{
    QElapsedTimer spent;
    spent.start();
    // Uses its own transaction, separate from any the caller holds.
    fb::Transaction TrLoadMNN(db_);
    TrLoadMNN.start();
    fb::Statement SQLGetCountTN(db_, TrLoadMNN, QString::fromUtf8(kGetCountTN));
    fb::Statement SQLGetListAfter(db_, TrLoadMNN, QString::fromUtf8(kGetListAfter));
    fb::Statement SQLGetListUpTo(db_, TrLoadMNN, QString::fromUtf8(kGetListUpTo));
    fb::Statement SQLSetMNN(db_, TrLoadMNN, QString::fromUtf8(kSetMNN));

    const int count = SQLGetCountTN.executeScalar().toInt();
    SQLGetCountTN.close();
    if (progress.started)
        progress.started(count);

    // At most limit + 1 names: those after the last one handled, then from the start.
    const int wanted = std::max(limit, 0) + 1;
    // On the first call the After query starts from int's minimum and the UpTo part is skipped.
    // Later, for example, limit 10 gives wanted 11: if 7 names follow last_, 4 more are read from
    // the start.
    const QVariant from = last_.isNull() ? QVariant(std::numeric_limits<int>::min()) : last_;
    QList<Name> names;
    readNames(SQLGetListAfter, wanted, from, names);
    if (!last_.isNull())
        readNames(SQLGetListUpTo, wanted - int(names.size()), last_, names);

    int stored = 0;
    int unanswered = 0;
    gaveUp_ = false;
    outOfTime_ = false;
    for (const Name &name : names) {
        if (stop && stop())
            break;
        // The budget is checked before each name, so one slow lookup can overrun it.
        if (std::chrono::milliseconds(spent.elapsed()) >= budget_) {
            outOfTime_ = true;
            break;
        }
        if (progress.asking)
            progress.asking(name.tradeName);
        const MnnAnswer answer = lookup_(name.tradeName);
        // Once the run of consecutive unanswered names reaches kMaxUnansweredInARow, the batch
        // stops before that name's progress step.
        if (answer.unanswered && ++unanswered >= kMaxUnansweredInARow) {
            gaveUp_ = true;
            break;
        }
        if (!answer.unanswered)
            unanswered = 0;
        const QString &found = answer.mnn;
        // Empty answers and those longer than kMaxStoredLength are not stored, but they still move
        // last_ on.
        if (!found.isEmpty() && found.size() <= kMaxStoredLength) {
            try {
                SQLSetMNN.setParam(QStringLiteral("SERVER_ID"), name.serverId);
                SQLSetMNN.setParam(QStringLiteral("MNN_NAME"), found);
                SQLSetMNN.execute();
                // Committing after each name keeps the stored names safe from a later failure; a
                // database error undoes only this update, and the loop goes on.
                TrLoadMNN.commitRetaining();
                ++stored;
            } catch (const fb::Error &) {
                TrLoadMNN.rollbackRetaining();
            }
        }
        // An unanswered name leaves last_ where it was, though a later answered name in the same
        // batch still moves last_ past it.
        if (!answer.unanswered)
            last_ = name.serverId;
        if (progress.stepped)
            progress.stepped();
    }
    // Every stored name is already committed, so this only ends the transaction.
    TrLoadMNN.rollback();
    return stored;
}
