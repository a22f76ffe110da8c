#pragma once
#include "data/invoice/LineValues.h"
#include "platform/db/Statement.h"

#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace invoice {

// Writes the lines of a file in the order they come, linesPerCall to a call of
// invoicesql::storeLines and the rest in calls of fewer (halves, quarters...), each size
// prepared once. A call that fails is undone whole by the engine; its lines are then
// written again one to a call, so that the error is the one that line's own call gives.
class LineWriter
{
public:
    // The most lines whose statements one call can hold (a power of two).
    static constexpr int kMostLinesPerCall = 16;

    // Through a server every call waits for the network, so lines go kMostLinesPerCall
    // to a call; the embedded engine is called in-process, where one line to a call
    // costs less than the larger statement.
    static int linesPerCall(const fb::Attachment &db);

    LineWriter(fb::Attachment &db, fb::Transaction &tr);

    // Lines to a call from now on: 1 to kMostLinesPerCall, a power of two, instead of
    // linesPerCall(db) at the start of each file.
    void setCallSize(int lines) { fixedSize_ = lines; }

    // A full call is written at once.
    void add(LineValues values);
    // Writes the lines still held.
    void flush();
    // Forgets the lines not written yet (the next file begins, or the transaction is
    // rolled back).
    void clear();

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
    std::optional<int> fixedSize_;
    int linesPerCall_ = 1;
    std::vector<LineValues> pending_;
    std::map<int, Call> calls_; // by lines per call
};

}
