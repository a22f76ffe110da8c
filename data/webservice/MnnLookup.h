#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace fb {
class Attachment;
}

// The MNN (international non-proprietary name) of trade names from the web service.
namespace mnn {

inline constexpr int kMaxMnnLength = 250; // TBL_TRADE_NAME.MNN_NAME

// The MNN in a reply's lines: the first line unchanged; empty when there is none, when it
// begins with "<" (a page, not an answer) or when it is longer than the column.
QString mnnFromReply(const QStringList &lines);

// Sends the request for one trade name; empty text when the web service gives no MNN
// (no reply, a non-2xx status, a time-out, a reply that is no answer).
QString GetMNNByTradeName(const QString &tradeName);

// What the loop reports as it goes.
struct LoadProgress
{
    std::function<void(int count)> started;          // names without an MNN
    std::function<void(const QString &name)> asking; // before each request
    std::function<void()> stepped;                   // after each name
};

// Asks the web service for every trade name without an MNN (empty after trimming) and
// stores each MNN it gives, committed at once. The names are read into memory first.
// Answers the number of MNNs stored. Throws fb::Error on a database error (what was
// stored before it stays).
int loadMissingMnn(fb::Attachment &db, const LoadProgress &progress, const std::function<QString(const QString &)> &lookup = GetMNNByTradeName);

}
