#pragma once
#include "data/webservice/MnnLookup.h"

#include <QVariant>
#include <chrono>
#include <functional>

namespace fb {
class Attachment;
}

// One trade name's answer from the web service.
struct MnnAnswer
{
    MnnAnswer(QString text = {}, bool noReply = false) : mnn(std::move(text)), unanswered(noReply) {}
    QString mnn;     // empty when the service gave none
    bool unanswered; // no connection, or no reply within the time-out
};

// The request of mnn::GetMNNByTradeName, telling an unanswered one apart.
MnnAnswer askMnn(const QString &tradeName);

// KvironSync's MNN loop: at most limit + 1 names per run, taken in SERVER_ID order
// from the one after the last name handled, wrapping round, so that every name
// without an MNN is asked in turn over the cycles. A run ends early after
// kMaxUnansweredInARow unanswered requests in a row, or once its time budget is
// spent; the names not asked come first next time.
class MnnBatch
{
public:
    static constexpr int kMaxStoredLength = 149; // an MNN of 150 characters or more is no answer
    static constexpr int kMaxUnansweredInARow = 2;
    // The MNN step runs before the sales upload in each exchange cycle: a slow
    // service that answers each name just inside the request's time-out must not
    // hold the day's sales back. Five minutes is a third of the default exchange
    // interval and ample for a thousand names of a service answering in time;
    // a name asked when it runs out may add one request's time-out.
    static constexpr std::chrono::milliseconds kTimeBudget = std::chrono::minutes(5);

    using Lookup = std::function<MnnAnswer(const QString &)>;
    explicit MnnBatch(fb::Attachment &db, Lookup lookup = askMnn);

    // Answers the number of MNNs stored. stop() is asked before each name.
    // Throws fb::Error on a database error outside a name's store.
    int LoadMNN(int limit, const mnn::LoadProgress &progress, const std::function<bool()> &stop = {});

    QVariant lastServerId() const { return last_; }
    // The last run ended early: the service did not answer.
    bool gaveUp() const { return gaveUp_; }
    // The last run ended early: its time budget was spent.
    bool outOfTime() const { return outOfTime_; }
    void setTimeBudget(std::chrono::milliseconds budget) { budget_ = budget; }

private:
    fb::Attachment &db_;
    Lookup lookup_;
    QVariant last_; // SERVER_ID of the last name handled; none before the first run
    bool gaveUp_ = false;
    bool outOfTime_ = false;
    std::chrono::milliseconds budget_ = kTimeBudget;
};
