/*
 * Keeps the fields of a record in one shared character buffer, with a name lookup that ignores
 * letter case, and reads invoice bytes or files into ReadResults through readInvoice. InvoiceFile
 * opens its file once and records its identity. Each read then seeks back to the start, applies
 * the size cap and hands each line to a callback. withLines collects those callbacks into
 * document.lines for callers that want the whole document at once.
 */
#include "data/invoice/InvoiceDocument.h"
#include "data/invoice/InvoiceReader.h"

#include <QBuffer>
#include <QFile>

namespace invoice {

void FieldSet::add(QStringView name, QStringView text)
{
    // A name already present, in any letter case, is ignored, so the first same-named element
    // wins.
    if (field(name))
        return;
    // When the 33rd field arrives, the index is built from the 32 fields already held, and every
    // later field goes straight into it.
    if (fields_.size() == kScanned) {
        for (qsizetype i = 0; i < fields_.size(); ++i)
            folded_.insert(nameOf(fields_[i]).toString().toCaseFolded(), i);
    }
    if (fields_.size() >= kScanned)
        folded_.insert(name.toString().toCaseFolded(), fields_.size());
    // The name and the text are appended back to back, so a field's text starts at name +
    // nameSize.
    fields_.append({chars_.size(), name.size(), text.size()});
    chars_.append(name);
    chars_.append(text);
}

void FieldSet::clear()
{
    chars_.resize(0);
    fields_.resize(0);
    folded_.clear();
}

template <typename Name>
const FieldSet::Field *FieldSet::field(Name name) const
{
    // The index exists only past kScanned fields. Case folding makes "Qnt" and "QNT" the same key.
    if (!folded_.isEmpty()) {
        const auto found = folded_.constFind(name.toString().toCaseFolded());
        return found == folded_.constEnd() ? nullptr : &fields_[*found];
    }
    for (const Field &f : fields_) {
        // Letter case never changes a name's length.
        if (f.nameSize == name.size() && nameOf(f).compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

std::optional<QString> FieldSet::textOf(const Field *field) const
{
    if (!field)
        return std::nullopt;
    // The text sits right after its name in chars_.
    return chars_.sliced(field->name + field->nameSize, field->textSize);
}

std::optional<QString> FieldSet::find(QStringView name) const { return textOf(field(name)); }

std::optional<QString> FieldSet::find(QLatin1StringView name) const { return textOf(field(name)); }

QString FieldSet::text(QStringView name, const QString &defaultValue) const { return find(name).value_or(defaultValue); }

QString FieldSet::text(QLatin1StringView name, const QString &defaultValue) const { return find(name).value_or(defaultValue); }

QString fileTooLargeText() { return QStringLiteral("файл больше %1 МБ").arg(kMaxInvoiceFileSize / (1024 * 1024)); }

namespace {

ReadResult withLines(const std::function<ReadResult(const LineHandler &)> &read)
{
    QList<FieldSet> lines;
    // Every line the reader hands over is appended, so the document carries all of its lines, as a
    // one-pass read would.
    ReadResult result = read([&lines](const FieldSet &line) { lines.append(line); });
    result.document.lines = std::move(lines);
    return result;
}

}

ReadResult parseInvoice(const QByteArray &bytes)
{
    return withLines([&bytes](const LineHandler &onLine) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const TextEncoding encoding = encodingOf(buffer);
        return readInvoice(buffer, encoding, kMaxInvoiceFileSize, onLine);
    });
}

InvoiceFile::InvoiceFile(const QString &path) : file_(std::make_unique<QFile>(path))
{
    // When the file cannot be opened, the error is kept, and every later read reports Unreadable
    // with it.
    if (file_->open(QIODevice::ReadOnly))
        identity_ = identityOfOpen(file_->handle());
    else
        openError_ = file_->errorString();
}

InvoiceFile::~InvoiceFile() = default;

ReadResult InvoiceFile::readHeader() const { return readLines({}); }

ReadResult InvoiceFile::readLines(const std::function<void(const FieldSet &line)> &onLine) const
{
    ReadResult result;
    if (!file_->isOpen()) {
        result.status = ReadResult::Status::Unreadable;
        result.error = openError_;
        return result;
    }
    // The size is the one taken when the file was opened. If fstat failed, identity_ is empty and
    // only the reader's cap applies.
    if (identity_ && identity_->size > kMaxInvoiceFileSize) {
        result.status = ReadResult::Status::Refused;
        result.error = fileTooLargeText();
        return result;
    }
    // Seeking back to 0 lets readHeader and readLines run over the same open file one after the
    // other.
    if (!file_->seek(0)) {
        result.status = ReadResult::Status::Unreadable;
        result.error = file_->errorString();
        return result;
    }
    // The reader stops at the cap even if the file grew after the check.
    const TextEncoding encoding = encodingOf(*file_);
    result = readInvoice(*file_, encoding, kMaxInvoiceFileSize, onLine);
    // source names the file as it was opened. removeFile compares it with what the path names
    // before deleting anything.
    result.source = identity_;
    return result;
}

ReadResult readInvoiceFile(const QString &path)
{
    // The file is opened here and closed when this function returns.
    const InvoiceFile file(path);
    return withLines([&file](const LineHandler &onLine) { return file.readLines(onLine); });
}

}
