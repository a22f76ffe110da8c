#pragma once
#include "data/invoice/LineValues.h"
#include "platform/db/Statement.h"

#include <QStringList>
#include <map>
#include <vector>

namespace invoice {

// Writes the lines of a file in the order they come, kLinesPerCall to a call of
// invoicesql::storeLines and the rest in calls of fewer (halves, quarters...), each size
// prepared once. A call that fails is undone whole by the engine; its lines are then
// written again one to a call, so that the error is the one that line's own call gives.
class LineWriter
{
public:
    // The most lines whose statements one call can hold.
    static constexpr int kLinesPerCall = 16;

    LineWriter(fb::Attachment &db, fb::Transaction &tr);

    // A full call is written at once.
    void add(LineValues values);
    // Writes the lines still held.
    void flush();
    // Forgets the lines not written yet (their transaction is rolled back).
    void clear() { pending_.clear(); }

private:
    struct Call
    {
        fb::Statement statement;
        QStringList names; // of every parameter, line by line
        bool usable = true;
    };
    Call &callFor(int lines);
    void write(int first, int count);
    void writeOneByOne(int first, int count);

    fb::Attachment &db_;
    fb::Transaction &tr_;
    std::vector<LineValues> pending_;
    std::map<int, Call> calls_; // by lines per call
};

}
