/*
 * Fills in missing MNN names in TBL_TRADE_NAME by asking a lookup for each trade name; the
 * web-service lookup is GetMNNByTradeName. loadMissingMnn first counts and reads every row with a
 * blank MNN, then asks per name. Each hit is written and committed at once, and progress is
 * reported through the optional callbacks.
 */
#include "data/webservice/MnnLookup.h"
#include "data/webservice/WebServiceRequests.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QList>
#include <QVariant>

namespace mnn {
namespace {

// Blank means NULL, empty or only spaces.
const char *const kGetCountTN = "select count(*) from TBL_TRADE_NAME where coalesce(trim(MNN_NAME), '') = ''";
const char *const kGetListTN = "select SERVER_ID, TRADE_NAME, MNN_NAME from TBL_TRADE_NAME where coalesce(trim(MNN_NAME), '') = ''";
const char *const kSetMNN = "update TBL_TRADE_NAME set MNN_NAME = :MNN_NAME where SERVER_ID = :SERVER_ID";

struct Name
{
    QVariant serverId;
    QString tradeName;
};

}

// Only the first reply line counts. A line starting with '<' or longer than kMaxMnnLength gives an
// empty string, which loadMissingMnn treats as not found.
QString mnnFromReply(const QStringList &lines)
{
    if (lines.isEmpty())
        return {};
    const QString &first = lines.first();
    if (first.startsWith(QLatin1Char('<')) || first.size() > kMaxMnnLength)
        return {};
    return first;
}

QString GetMNNByTradeName(const QString &tradeName)
{
    const auto lines = webservice::GetMnnByTradeName(tradeName);
    return lines ? mnnFromReply(*lines) : QString();
}

int loadMissingMnn(fb::Attachment &db, const LoadProgress &progress, const std::function<QString(const QString &)> &lookup)
{
    fb::Transaction TrLoadMNN(db);
    TrLoadMNN.start();
    fb::Statement SQLGetCountTN(db, TrLoadMNN, QString::fromUtf8(kGetCountTN));
    fb::Statement SQLGetListTN(db, TrLoadMNN, QString::fromUtf8(kGetListTN));
    fb::Statement SQLSetMNN(db, TrLoadMNN, QString::fromUtf8(kSetMNN));

    const int count = SQLGetCountTN.executeScalar().toInt();
    SQLGetCountTN.close();
    if (progress.started)
        progress.started(count);

    // All names are read and the cursor is closed before any update runs.
    QList<Name> names;
    SQLGetListTN.execute();
    while (SQLGetListTN.next())
        names.append({SQLGetListTN.value(0), SQLGetListTN.value(1).toString()});
    SQLGetListTN.close();

    int stored = 0;
    for (const Name &name : names) {
        if (progress.asking)
            progress.asking(name.tradeName);
        const QString found = lookup(name.tradeName);
        if (!found.isEmpty()) {
            SQLSetMNN.setParam(QStringLiteral("SERVER_ID"), name.serverId);
            SQLSetMNN.setParam(QStringLiteral("MNN_NAME"), found);
            SQLSetMNN.execute();
            // commitRetaining keeps each found name even if a later lookup throws, while the
            // transaction stays open for the next update.
            TrLoadMNN.commitRetaining();
            ++stored;
        }
        if (progress.stepped)
            progress.stepped();
    }
    // Every update was committed by commitRetaining, so this only ends the transaction.
    TrLoadMNN.rollback();
    // Returns the number of names stored, not the number asked.
    return stored;
}

}
