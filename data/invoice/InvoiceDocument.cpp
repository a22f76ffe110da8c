#include "data/invoice/InvoiceDocument.h"
#include "data/invoice/InvoiceReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace invoice {

void FieldSet::add(const QString &name, const QString &text)
{
    const QString key = name.toLower();
    if (!values_.contains(key))
        values_.insert(key, text);
}

std::optional<QString> FieldSet::find(const QString &name) const
{
    const auto it = values_.constFind(name.toLower());
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

QString FieldSet::text(const QString &name, const QString &defaultValue) const
{
    return find(name).value_or(defaultValue);
}

QString fileTooLargeText()
{
    return QStringLiteral("файл больше %1 МБ").arg(kMaxInvoiceFileSize / (1024 * 1024));
}

namespace {

ReadResult withLines(const std::function<ReadResult(const LineHandler &)> &read)
{
    QList<FieldSet> lines;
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

InvoiceFile::InvoiceFile(QString path) : path_(std::move(path)) {}

ReadResult InvoiceFile::readHeader() const
{
    return readLines({});
}

ReadResult InvoiceFile::readLines(const std::function<void(const FieldSet &line)> &onLine) const
{
    ReadResult result;
    if (QFileInfo(path_).size() > kMaxInvoiceFileSize) {
        result.status = ReadResult::Status::Refused;
        result.error = fileTooLargeText();
        return result;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadResult::Status::Unreadable;
        result.error = file.errorString();
        return result;
    }
    // The reader stops at the cap even if the file grew after the check.
    const TextEncoding encoding = encodingOf(file);
    return readInvoice(file, encoding, kMaxInvoiceFileSize, onLine);
}

ReadResult readInvoiceFile(const QString &path)
{
    const InvoiceFile file(path);
    return withLines([&file](const LineHandler &onLine) { return file.readLines(onLine); });
}

}
