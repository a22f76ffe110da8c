#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace invoice {

// The fields of one record (the header or a line): element name to text. Names are
// matched without regard to letter case; of several same-named elements the first counts.
class FieldSet
{
public:
    void add(const QString &name, const QString &text);
    std::optional<QString> find(const QString &name) const;
    QString text(const QString &name, const QString &defaultValue = {}) const;

private:
    QHash<QString, QString> values_;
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

struct ReadResult
{
    enum class Status {
        Invoice,     // document holds the file
        NotInvoice,  // well-formed, but no "Заголовок" or no "Строки"
        Malformed,   // not well-formed XML (a truncated file, one still being written)
        Refused,     // a DTD, an entity, too deep or too large: never read
        Unreadable,  // the file system refused it
    };
    Status status = Status::Malformed;
    InvoiceDocument document;
    QString error;
};

// Parses the bytes of an invoice file: Windows-1251 unless its declaration names UTF-8;
// no DTD, no entity references, at most kMaxInvoiceDepth levels.
ReadResult parseInvoice(const QByteArray &bytes);

// Reads and parses a file; a file over kMaxInvoiceFileSize is refused unread.
ReadResult readInvoiceFile(const QString &path);

}
