#pragma once
#include "data/invoice/FileIdentity.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>

class QFile;

namespace invoice {

// The fields of one record (the header or a line): element name to text. Names are
// matched without regard to letter case; of several same-named elements the first counts.
// The names and texts share one buffer, kept when the set is cleared for the next line.
class FieldSet
{
public:
    void add(QStringView name, QStringView text);
    void clear();
    std::optional<QString> find(QStringView name) const;
    std::optional<QString> find(QLatin1StringView name) const;
    QString text(QStringView name, const QString &defaultValue = {}) const;
    QString text(QLatin1StringView name, const QString &defaultValue = {}) const;

private:
    struct Field
    {
        qsizetype name; // where it starts in chars_; its text follows it
        qsizetype nameSize;
        qsizetype textSize;
    };
    // Up to this many fields a name is looked for one by one, beyond it in an index.
    static constexpr qsizetype kScanned = 32;

    template <typename Name>
    const Field *field(Name name) const;
    std::optional<QString> textOf(const Field *field) const;
    QStringView nameOf(const Field &field) const { return QStringView(chars_).sliced(field.name, field.nameSize); }

    QString chars_;
    QList<Field> fields_;
    QHash<QString, qsizetype> folded_; // case-folded name to its field, past kScanned fields
};

// One invoice file: the root's PointID, the header "Заголовок" and every child of "Строки".
struct InvoiceDocument
{
    QString pointId;
    FieldSet header;
    QList<FieldSet> lines;
};

inline constexpr qint64 kMaxInvoiceFileSize = 50LL * 1024 * 1024;
inline constexpr int kMaxInvoiceDepth = 64;

// "файл больше 50 МБ"
QString fileTooLargeText();

struct ReadResult
{
    enum class Status {
        Invoice,    // document holds the file
        NotInvoice, // well-formed, but no "Заголовок" or no "Строки"
        Malformed,  // not well-formed XML, or bytes that are no text in their encoding
        Refused,    // a DTD, an entity, too deep or too large: never read
        Unreadable, // the file system refused it
    };
    Status status = Status::Malformed;
    // Malformed: the bytes end before the document does (a file still being written).
    bool truncated = false;
    InvoiceDocument document;
    QString error; // in Russian
    // The file read, as it was when opened (InvoiceFile).
    std::optional<FileIdentity> source;
};

// Parses the bytes of an invoice file, lines included. Text as the byte-order mark or the
// declaration says; without either, UTF-8, or Windows-1251 when the bytes are no UTF-8.
// No DTD, no entity references, at most kMaxInvoiceDepth levels.
ReadResult parseInvoice(const QByteArray &bytes);

// An invoice file, read as a stream in two passes so that a large file is never held in
// memory: the first checks all of it and keeps the header, the second hands on the lines.
// The file is opened once, so both passes read the same file even when another one takes
// its name in between; each result names it (source). A file over kMaxInvoiceFileSize is
// refused unread.
class InvoiceFile
{
public:
    explicit InvoiceFile(const QString &path);
    ~InvoiceFile();
    InvoiceFile(const InvoiceFile &) = delete;
    InvoiceFile &operator=(const InvoiceFile &) = delete;

    // The whole file checked; PointID and the header read, the lines left out.
    ReadResult readHeader() const;
    // The file read again, each line handed to onLine as it is read.
    ReadResult readLines(const std::function<void(const FieldSet &line)> &onLine) const;

private:
    std::unique_ptr<QFile> file_;
    std::optional<FileIdentity> identity_;
    QString openError_;
};

// Reads and parses a file, lines included.
ReadResult readInvoiceFile(const QString &path);

}
