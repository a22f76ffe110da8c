#pragma once
#include "data/webservice/MnnLookup.h"

#include <QVariant>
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
// kMaxUnansweredInARow unanswered requests in a row; those names come first next time.
class MnnBatch
{
public:
    static constexpr int kMaxStoredLength = 149; // an MNN of 150 characters or more is no answer
    static constexpr int kMaxUnansweredInARow = 2;

    using Lookup = std::function<MnnAnswer(const QString &)>;
    explicit MnnBatch(fb::Attachment &db, Lookup lookup = askMnn);

    // Answers the number of MNNs stored. stop() is asked before each name.
    // Throws fb::Error on a database error outside a name's store.
    int LoadMNN(int limit, const mnn::LoadProgress &progress, const std::function<bool()> &stop = {});

    QVariant lastServerId() const { return last_; }
    // The last run ended early: the service did not answer.
    bool gaveUp() const { return gaveUp_; }

private:
    fb::Attachment &db_;
    Lookup lookup_;
    QVariant last_; // SERVER_ID of the last name handled; none before the first run
    bool gaveUp_ = false;
};
