/*
 * Imports every nakl*.xml file in a folder into the database, one transaction per file, then
 * reports the run and may recount. ReadAhead is given the paths, and importFile takes exactly one
 * nextFile per path in the same order; storeFile then drains that file's lines from it. The header
 * row goes through addNaklad_ and the lines through lines_. A file is removed only after its
 * commit, or when it falls in the closed period, and only while the path still names the file that
 * was read. A file that cannot be removed is remembered by its key and skipped for the rest of
 * this importer's life.
 */
#include "data/invoice/InvoiceImporter.h"
#include "data/invoice/FieldValues.h"
#include "data/invoice/InvoiceDocument.h"
#include "data/invoice/ImportSteps.h"
#include "data/invoice/InvoiceSql.h"
#include "data/invoice/ReadAhead.h"
#include "platform/db/Error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace invoice {
namespace {

QString fileKey(const QFileInfo &info)
{
    // The key joins the path, the size and the modification time in milliseconds with newlines. A
    // file written again under the same name gets a new key, so it is tried again.
    return info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

}

InvoiceImporter::InvoiceImporter(fb::Attachment &db, ImportProgress &progress, std::function<void()> recount)
    : db_(db), progress_(progress), recount_(std::move(recount)), tr_(db), addNaklad_(db, tr_, QString::fromUtf8(invoicesql::kAddNaklad)), lines_(db, tr_)
{}

RunResult InvoiceImporter::run(const QString &folder, const ImportPolicy &policy)
{
    const RunResult result = importFolder(folder, policy);
    finishRun(result, policy);
    return result;
}

RunResult InvoiceImporter::importFolder(const QString &folder, const ImportPolicy &policy)
{
    RunResult result;
    // A blank folder imports nothing, and finishRun then reports nothing.
    if (folder.trimmed().isEmpty())
        return result;
    const QDir dir(folder);
    // Name filters match without regard to case: "NAKL_UP.XML" is one of them.
    const QStringList names = dir.entryList({QStringLiteral("nakl*.xml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QStringList paths;
    for (const QString &name : names)
        paths << dir.filePath(name);
    ReadAhead files(paths, policy);
    // Every path goes through importFile, skipped ones included, so ReadAhead stays in step with
    // the list.
    for (const QString &path : paths) {
        const Outcome outcome = importFile(files, path, policy, result);
        if (outcome == Outcome::Imported)
            ++result.imported;
        else if (outcome == Outcome::Closed)
            ++result.closedDeleted;
    }
    return result;
}

void InvoiceImporter::finishRun(const RunResult &result, const ImportPolicy &policy)
{
    // Failures are reported before the loaded text.
    if (!result.failures.isEmpty())
        progress_.failed(result.failures);
    QStringList told;
    if (result.imported > 0)
        told << loadedText(result.imported);
    // The closed-period notes follow the count. A run that only deleted closed files reports the
    // notes without a count.
    told << result.closedNotes;
    if (!told.isEmpty())
        progress_.loaded(told.join(QStringLiteral(". ")));
    // Only a run that imported at least one file recounts.
    if (result.imported == 0)
        return;
    if (policy.recount && recount_) {
        try {
            // A std::exception thrown by the recount is swallowed.
            recount_();
        } catch (const std::exception &) {
            // The recount's own failure does not undo the import.
        }
    }
}

InvoiceImporter::Outcome InvoiceImporter::importFile(ReadAhead &files, const QString &path, const ImportPolicy &policy, RunResult &result)
{
    const QFileInfo info(path);
    const QString key = fileKey(info);
    // The file is taken before the undeletable test, so ReadAhead's position still matches the
    // next path.
    const ReadResult read = files.nextFile();
    if (undeletable_.contains(key))
        return Outcome::Skipped;
    if (const auto unread = outcomeOfUnread(read, info, result))
        return *unread;
    const InvoiceDocument &document = read.document;
    // A file of another point is left in the folder and recorded nowhere.
    if (document.pointId != policy.pointCode)
        return Outcome::Skipped;

    progress_.loading(loadingText(document.header.text(QStringLiteral("DISTRIB_NUM"))));

    if (isInClosedPeriod(document, policy)) {
        // When the file is not removed, because the name now stands for another file or the
        // removal failed, it counts as skipped and no note is added.
        if (!removeFile(path, key, read, result))
            return Outcome::Skipped;
        result.closedNotes << closedDeletedText(document, policy);
        return Outcome::Closed;
    }

    try {
        tr_.start();
        // storeFile reads the file a second time. If that read fails, for example because the file
        // was cut short in between, every row written is rolled back.
        const ReadResult again = storeFile(files, document);
        if (const auto unread = outcomeOfUnread(again, info, result)) {
            tr_.rollback();
            return *unread;
        }
        passImportStep(ImportStep::FileStored);
        tr_.commit();
        passImportStep(ImportStep::Committed);
    } catch (const std::exception &error) {
        if (tr_.isActive())
            tr_.rollback();
        // An fb::Error gives its own message; for any other exception, what() is decoded as local
        // 8-bit text.
        const auto *fbError = dynamic_cast<const fb::Error *>(&error);
        result.failures.append({info.fileName(), fbError ? fbError->message() : QString::fromLocal8Bit(error.what())});
        return Outcome::Failed;
    }
    // A failed removal after the commit still counts as Imported. The recorded key then stops the
    // same file from being imported again.
    removeFile(path, key, read, result);
    return Outcome::Imported;
}

ReadResult InvoiceImporter::storeFile(ReadAhead &files, const InvoiceDocument &document)
{
    // lines_ is cleared so that this file starts with nothing held over from an earlier one.
    lines_.clear();
    storeHeader(document.header);
    passImportStep(ImportStep::HeaderStored);
    // The lines go to the database as they are read.
    std::vector<LineValues> batch;
    while (files.nextLines(batch)) {
        for (LineValues &values : batch)
            lines_.add(std::move(values));
    }
    ReadResult again = files.linesResult();
    // Lines are flushed only when the second read completed as an invoice; otherwise importFile
    // rolls the file back.
    if (again.status == ReadResult::Status::Invoice)
        lines_.flush();
    return again;
}

std::optional<InvoiceImporter::Outcome> InvoiceImporter::outcomeOfUnread(const ReadResult &read, const QFileInfo &info, RunResult &result)
{
    // A readable invoice gives no outcome. A file of another format, or one cut short, is skipped
    // without a failure; any other status fails with the read's error.
    switch (read.status) {
    case ReadResult::Status::Invoice: return std::nullopt;
    case ReadResult::Status::NotInvoice:
        // Not an invoice of this format: it stays for the next run.
        return Outcome::Skipped;
    case ReadResult::Status::Malformed:
        // A file cut short may still be being written: it waits for the next run.
        if (read.truncated)
            return Outcome::Skipped;
        break;
    case ReadResult::Status::Refused:
    case ReadResult::Status::Unreadable: break;
    }
    result.failures.append({info.fileName(), read.error});
    return Outcome::Failed;
}

bool InvoiceImporter::removeFile(const QString &path, const QString &key, const ReadResult &read, RunResult &result)
{
    passImportStep(ImportStep::Removing);
    // A read without a source, whose identity is unknown, also stops the removal.
    if (!read.source || identityOf(path) != read.source)
        return false; // another file under the name now: the next run reads it
    QFile file(path);
    if (file.remove())
        return true;
    // The key bars this version of the file for the rest of the session, so a file that cannot be
    // deleted is not imported again and again.
    undeletable_.insert(key);
    result.failures.append({QFileInfo(path).fileName(),
                            QStringLiteral("не удалось удалить файл: ") + file.errorString() + QStringLiteral("; до конца сеанса он больше не загружается")});
    return false;
}

void InvoiceImporter::storeHeader(const FieldSet &header)
{
    // An empty text becomes NULL, and a missing number field reads as "0".
    const auto text = [&header](const char *name) { return textParam(header.text(QLatin1StringView(name))); };
    const auto number = [&header](const char *name) { return numberOf(header.text(QLatin1StringView(name), QStringLiteral("0"))); };
    fb::Statement &doc = addNaklad_;
    doc.clearParams();
    doc.setParam(QStringLiteral("ID"), documentIdOf(header));
    doc.setParam(QStringLiteral("NUM_DOC"), text("NUM_DOC"));
    // A date that can be read is passed as a QDate; any other non-empty text is passed as it
    // stands.
    doc.setParam(QStringLiteral("DATA_DOC"), dateParam(header.text(QStringLiteral("DATA_DOC"))));
    doc.setParam(QStringLiteral("DISTRIB_NAME"), text("DISTRIB_NAME"));
    doc.setParam(QStringLiteral("DISTRIB_NUM_DOC"), text("DISTRIB_NUM"));
    doc.setParam(QStringLiteral("DISTRIB_DATA_DOC"), dateParam(header.text(QStringLiteral("DISTRIB_DATA_DOC"))));
    doc.setParam(QStringLiteral("SUM_ROZN"), number("NAKLAD_SUM_ROZN"));
    doc.setParam(QStringLiteral("SUM_DISTRIB"), number("NAKLAD_SUM_DISTRIB"));
    doc.setParam(QStringLiteral("SUM_NDS"), number("NAKLAD_SUM_NDS"));
    doc.setParam(QStringLiteral("DISTRIB_INN"), text("INN_DISTRIB"));
    doc.execute();
}

}
