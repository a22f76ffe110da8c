#pragma once
#include "data/webservice/MnnLookup.h"

#include <QVariant>
#include <functional>

namespace fb {
class Attachment;
}

// KvironSync's MNN loop: at most limit + 1 names per run, taken in SERVER_ID order
// from the one after the last name handled, wrapping round, so that every name
// without an MNN is asked in turn over the cycles.
class MnnBatch
{
public:
    static constexpr int kMaxStoredLength = 149;   // an MNN of 150 characters or more is no answer

    using Lookup = std::function<QString(const QString &)>;
    explicit MnnBatch(fb::Attachment &db, Lookup lookup = mnn::GetMNNByTradeName);

    // Answers the number of MNNs stored. stop() is asked before each name.
    // Throws fb::Error on a database error outside a name's store.
    int LoadMNN(int limit, const mnn::LoadProgress &progress, const std::function<bool()> &stop = {});

    QVariant lastServerId() const { return last_; }

private:
    fb::Attachment &db_;
    Lookup lookup_;
    QVariant last_;   // SERVER_ID of the last name handled; none before the first run
};
