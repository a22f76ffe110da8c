#pragma once
#include "data/invoice/ImportPolicy.h"
#include "data/invoice/ImportProgress.h"
#include "data/invoice/LineWriter.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <optional>
#include <functional>

namespace invoice {

struct InvoiceDocument;
struct ReadResult;
class FieldSet;
class ReadAhead;

// What one run did.
struct RunResult
{
    int imported = 0;        // files stored (and deleted, or left undeletable)
    int closedDeleted = 0;   // files inside the closed period, deleted unimported
    QStringList closedNotes; // which invoice each deleted one was, and why
    QList<ImportFailure> failures;
};

// Imports the invoice files "nakl*.xml" of a folder. Each file is stored in its own
// transaction, committed after all its statements; on an error it is rolled back, the
// file stays and is reported, and the run goes on with the next file. A file that cannot
// be deleted after its import is reported once and left alone for the importer's life.
// A file leaves the folder only while its name still stands for the file that was read;
// one put in its place, or written again, stays for the next run.
// A file that cannot be read (not well-formed, bytes that are no text in their encoding,
// refused) is reported and stays; one cut short waits silently, as one still being written.
// A file is read twice as a stream (checked, then its lines stored as they come, a few
// to a call through a server: LineWriter), so a large invoice is never held in memory.
// The reading runs ahead on a thread of its own (ReadAhead); the statements, the
// transactions and the progress stay on the caller's thread, in the order of the files.
class InvoiceImporter
{
public:
    InvoiceImporter(fb::Attachment &db, ImportProgress &progress, std::function<void()> recount = {});

    // importFolder and finishRun in one.
    RunResult run(const QString &folder, const ImportPolicy &policy);
    // The files of the folder, one by one; an empty folder setting means no run.
    RunResult importFolder(const QString &folder, const ImportPolicy &policy);
    // Reports the count and the failures and recounts (when the policy says so and a
    // file was imported; an error of the recount is ignored).
    void finishRun(const RunResult &result, const ImportPolicy &policy);
    // Lines written to a call, instead of what the connection suits (LineWriter::linesPerCall).
    void setLinesPerCall(int lines) { lines_.setCallSize(lines); }

private:
    enum class Outcome {
        Skipped,
        Imported,
        Closed,
        Failed
    };
    Outcome importFile(ReadAhead &files, const QString &path, const ImportPolicy &policy, RunResult &result);
    // The document's row and its lines, in the transaction; the second pass's result.
    ReadResult storeFile(ReadAhead &files, const InvoiceDocument &document);
    // What becomes of a file that did not read as an invoice (a failure is reported); nothing
    // for an invoice.
    static std::optional<Outcome> outcomeOfUnread(const ReadResult &read, const QFileInfo &info, RunResult &result);
    // The document's row.
    void storeHeader(const FieldSet &header);
    bool removeFile(const QString &path, const QString &key, const ReadResult &read, RunResult &result);

    fb::Attachment &db_;
    ImportProgress &progress_;
    std::function<void()> recount_;
    fb::Transaction tr_;
    fb::Statement addNaklad_;
    LineWriter lines_;          // of the file in its transaction
    QSet<QString> undeletable_; // path, size and modification time
};

}
