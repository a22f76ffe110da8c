/*
 * Writes buffered lines through cached storeLines statements, one statement per call size, binding
 * each line's values under the names lineParam gives. add fills pending_ until linesPerCall_ lines
 * are waiting, flush splits what is held into power-of-two calls, and clear empties the buffer and
 * resets the call size for the next file.
 */
#include "data/invoice/LineWriter.h"
#include "data/db/OpenFailure.h"
#include "data/invoice/ImportSteps.h"
#include "platform/db/Attachment.h"

#include <exception>

namespace invoice {

int LineWriter::linesPerCall(const fb::Attachment &db) { return openfailure::isServerName(db.options().database) ? kMostLinesPerCall : 1; }

LineWriter::LineWriter(fb::Attachment &db, fb::Transaction &tr) : db_(db), tr_(tr) { pending_.reserve(kMostLinesPerCall); }

void LineWriter::clear()
{
    pending_.clear();
    // A size set by setCallSize takes effect here, at the next clear, never partway through a
    // file.
    linesPerCall_ = fixedSize_.value_or(linesPerCall(db_));
}

void LineWriter::add(LineValues values)
{
    pending_.push_back(std::move(values));
    if (pending_.size() >= size_t(linesPerCall_))
        flush();
}

void LineWriter::flush()
{
    int first = 0;
    const int count = int(pending_.size());
    // Splits greedily into powers of two from kMostLinesPerCall down: 11 lines go as calls of 8, 2
    // and 1. The final size of 1 leaves nothing behind.
    for (int size = kMostLinesPerCall; size > 0; size /= 2) {
        while (count - first >= size) {
            write(first, size);
            first += size;
        }
    }
    // An exception from write skips this, so the lines stay held until clear drops them.
    pending_.clear();
}

LineWriter::Call &LineWriter::callFor(int lines)
{
    auto found = calls_.find(lines);
    if (found != calls_.end())
        return found->second;
    Call &call = calls_.try_emplace(lines, Call{fb::Statement(db_, tr_, invoicesql::storeLines(lines)), {}}).first->second;
    for (int slot = 0; slot < lines; ++slot) {
        for (const char *name : invoicesql::kLineParams)
            call.names << invoicesql::lineParam(lines, slot, name);
    }
    if (lines > 1) {
        try {
            call.statement.prepare();
        } catch (const std::exception &) {
            // An engine that cannot take so many lines at once gets them one by one.
            call.usable = false;
        }
    }
    return call;
}

void LineWriter::write(int first, int count)
{
    Call &call = callFor(count);
    if (!call.usable) {
        writeOneByOne(first, count);
        return;
    }
    qsizetype name = 0;
    // The running name index works because each LineValues follows kLineParams order, the same
    // order in which names was filled.
    for (int line = first; line < first + count; ++line) {
        for (const QVariant &value : pending_[size_t(line)])
            call.statement.setParam(call.names[name++], value);
    }
    // An error on a single line passes to the caller.
    if (count == 1) {
        call.statement.execute();
    } else {
        try {
            call.statement.execute();
        } catch (const std::exception &) {
            writeOneByOne(first, count);
            return;
        }
    }
    passImportStep(ImportStep::LinesWritten);
}

void LineWriter::writeOneByOne(int first, int count)
{
    for (int line = first; line < first + count; ++line)
        write(line, 1);
}

}
