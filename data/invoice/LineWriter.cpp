#include "data/invoice/LineWriter.h"
#include "data/invoice/ImportSteps.h"

#include <exception>

namespace invoice {

LineWriter::LineWriter(fb::Attachment &db, fb::Transaction &tr) : db_(db), tr_(tr)
{
    pending_.reserve(kLinesPerCall);
}

void LineWriter::add(LineValues values)
{
    pending_.push_back(std::move(values));
    if (pending_.size() == size_t(kLinesPerCall))
        flush();
}

void LineWriter::flush()
{
    int first = 0;
    const int count = int(pending_.size());
    for (int size = kLinesPerCall; size > 0; size /= 2) {
        while (count - first >= size) {
            write(first, size);
            first += size;
        }
    }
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
    for (int line = first; line < first + count; ++line) {
        for (const QVariant &value : pending_[size_t(line)])
            call.statement.setParam(call.names[name++], value);
    }
    if (count == 1) {
        call.statement.execute();
        return;
    }
    try {
        call.statement.execute();
    } catch (const std::exception &) {
        writeOneByOne(first, count);
        return;
    }
    passImportStep(ImportStep::LinesWritten);
}

void LineWriter::writeOneByOne(int first, int count)
{
    for (int line = first; line < first + count; ++line)
        write(line, 1);
}

}
