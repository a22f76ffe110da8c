/*
 * Runs a background reader that reads invoice files ahead of the caller. The thread walks the
 * paths in order. For each file it queues a Header item with the first pass. For a file whose
 * lines are stored, it then queues batches of LineValues and an End item holding the second pass
 * or the error. push and pop share items_ under mutex_: queued_ limits what is waiting and blocks
 * the reader, while current_ marks the caller's file so that items of earlier files are discarded.
 * The caller must call nextFile, then nextLines until it returns false, then linesResult.
 */
#include "data/invoice/ReadAhead.h"
#include "data/invoice/ImportSteps.h"
#include "data/invoice/WrittenNames.h"

namespace invoice {

ReadAhead::ReadAhead(QStringList paths, ImportPolicy policy) : paths_(std::move(paths)), policy_(std::move(policy))
{
    if (!paths_.isEmpty())
        thread_ = std::thread([this] { readAll(); });
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(mutex_);
        // stop_ is set under the mutex so a push waiting on its predicate cannot miss the notify
        // that follows.
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ReadAhead::readAll()
{
    for (int file = 0; file < paths_.size() && !stop_; ++file) {
        try {
            readFile(file);
        } catch (...) {
            // A failure in the first pass or in storesLines travels as a Header item, and nextFile
            // rethrows it.
            Item failed{file, Item::Kind::Header, {}, {}, std::current_exception()};
            push(std::move(failed));
        }
    }
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

void ReadAhead::readFile(int file)
{
    const InvoiceFile source(paths_[file]);
    Item header{file, Item::Kind::Header, source.readHeader(), {}, {}};
    const bool stored = storesLines(header.read, policy_);
    const QVariant documentId = stored ? documentIdOf(header.read.document.header) : QVariant();
    // The whole file is checked before the caller sees it, so a file that is no invoice
    // never starts a transaction.
    if (!push(std::move(header)) || !stored)
        return;
    Item end{file, Item::Kind::End, {}, {}, {}};
    try {
        WrittenNames names;
        std::vector<LineValues> lines;
        lines.reserve(kLinesPerBatch);
        end.read = source.readLines([&](const FieldSet &line) {
            // Checking on every line lets a file the caller has left stop mid-read through
            // Abandoned.
            if (dropped(file))
                throw Abandoned();
            if (auto values = lineValues(line, documentId, policy_, names))
                lines.push_back(std::move(*values));
            if (lines.size() >= size_t(kLinesPerBatch))
                pushLines(file, lines);
        });
        // Queues the leftover lines, which may number fewer than kLinesPerBatch.
        pushLines(file, lines);
    } catch (const Abandoned &) {
        return;
    } catch (...) {
        end.error = std::current_exception();
    }
    push(std::move(end));
}

void ReadAhead::pushLines(int file, std::vector<LineValues> &lines)
{
    if (lines.empty())
        return;
    Item batch{file, Item::Kind::Lines, {}, std::move(lines), {}};
    // The moved-from vector is reset and reserved again so the reading callback keeps filling it.
    lines = {};
    lines.reserve(kLinesPerBatch);
    if (!push(std::move(batch)))
        throw Abandoned();
    passImportStep(ImportStep::LinesRead);
}

bool ReadAhead::push(Item item)
{
    {
        std::unique_lock lock(mutex_);
        // Room is checked before adding, so the queue can overshoot by one batch: with queued_ at
        // 1000, a 64-line batch brings it to 1064.
        changed_.wait(lock, [&] { return queued_ < kMostLinesAhead || dropped(item.file); });
        if (dropped(item.file))
            return false;
        queued_ += weight(item);
        items_.push_back(std::move(item));
    }
    changed_.notify_all();
    return true;
}

ReadAhead::Item ReadAhead::pop()
{
    Item item;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !items_.empty() || finished_; });
        if (items_.empty()) {
            // Nothing more comes: the file ends unread.
            item.file = current_;
            item.kind = Item::Kind::End;
            return item;
        }
        item = std::move(items_.front());
        items_.pop_front();
        queued_ -= weight(item);
    }
    changed_.notify_all();
    return item;
}

ReadResult ReadAhead::nextFile()
{
    end_.reset();
    {
        const std::lock_guard lock(mutex_);
        // Raising current_ makes dropped() true for earlier files, and the notify wakes a reader
        // blocked in push so that push returns false.
        ++current_;
    }
    changed_.notify_all();
    while (true) {
        Item item = pop();
        if (item.file < current_)
            continue; // left of a file the caller is done with
        if (item.error)
            std::rethrow_exception(item.error);
        return std::move(item.read);
    }
}

bool ReadAhead::nextLines(std::vector<LineValues> &lines)
{
    lines.clear();
    // After the End item has been seen, nothing more is popped, so the next file's Header stays
    // queued for nextFile.
    if (end_)
        return false;
    Item item = pop();
    if (item.kind == Item::Kind::Lines) {
        lines = std::move(item.lines);
        return true;
    }
    end_ = std::move(item);
    return false;
}

ReadResult ReadAhead::linesResult()
{
    if (!end_)
        return {};
    if (end_->error)
        std::rethrow_exception(end_->error);
    // The result is moved out, so a second call returns an emptied ReadResult.
    return std::move(end_->read);
}

}
