#pragma once
#include "data/invoice/ImportPolicy.h"
#include "data/invoice/InvoiceDocument.h"
#include "data/invoice/LineValues.h"

#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace invoice {

// Reads the files of a run on a thread of its own while the caller stores them: the
// lines of a file and the files after it are read and turned into statement values
// ahead of the caller, at most kMostLinesAhead lines, so memory stays bounded. Each
// file is read as InvoiceFile reads it: checked whole first, and read a second time for
// its lines only when they are stored (storesLines). The caller takes the files in the
// order of the paths, each with nextFile, and the lines of a stored one with nextLines.
class ReadAhead
{
public:
    static constexpr int kLinesPerBatch = 64;
    static constexpr int kMostLinesAhead = 16 * kLinesPerBatch;

    ReadAhead(QStringList paths, ImportPolicy policy);
    ~ReadAhead(); // the thread stops at its next line and is waited for
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The first pass over the next file; what was left of the one before is dropped
    // and no longer read. An exception of the reading passes here.
    ReadResult nextFile();
    // The next lines of the current file that stores them, false after its last. The
    // values' catalogue names are noted once per file, as WrittenNames says.
    bool nextLines(std::vector<LineValues> &lines);
    // After nextLines gave false: the second pass, which ends as the first unless the
    // file changed between them. An exception of the reading or of lineValues passes here.
    ReadResult linesResult();

private:
    struct Item
    {
        enum class Kind {
            Header,
            Lines,
            End
        };
        int file = 0;
        Kind kind = Kind::Header;
        ReadResult read; // Header: the first pass; End: the second
        std::vector<LineValues> lines;
        std::exception_ptr error;
    };
    struct Abandoned
    {};

    void readAll();
    void readFile(int file);
    // Waits for room; false when the caller no longer wants the file (or the run stopped).
    bool push(Item item);
    void pushLines(int file, std::vector<LineValues> &lines);
    Item pop();
    bool dropped(int file) const { return stop_ || file < current_; }
    static qsizetype weight(const Item &item) { return item.kind == Item::Kind::Lines ? qsizetype(item.lines.size()) : 1; }

    const QStringList paths_;
    const ImportPolicy policy_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    qsizetype queued_ = 0;         // lines waiting, a header or an end as one
    std::atomic<int> current_{-1}; // the caller's file: earlier ones are dropped
    std::atomic<bool> stop_{false};
    bool finished_ = false; // every file read
    std::optional<Item> end_;
    std::thread thread_;
};

}
