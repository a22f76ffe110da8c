#include "data/invoice/InvoiceReader.h"
#include "data/invoice/FieldChecks.h"
#include "data/invoice/XmlErrorText.h"
#include "platform/sys/XmlTokenBounds.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace invoice {
namespace {

constexpr qint64 kChunk = 64 * 1024;

bool isUtf8(QIODevice &device)
{
    const qint64 start = device.pos();
    QStringDecoder utf8(QStringDecoder::Utf8);
    while (!utf8.hasError()) {
        const QByteArray chunk = device.read(kChunk);
        if (chunk.isEmpty())
            break;
        const QString text = utf8.decode(chunk);
    }
    device.seek(start);
    return !utf8.hasError();
}

// Where the markup characters of a document are more than one byte each, so that its
// bytes are looked at decoded: UTF-16 and UTF-32.
std::optional<QStringConverter::Encoding> wideEncoding(QIODevice &device)
{
    const auto encoding = QStringConverter::encodingForData(device.peek(4), u'<');
    if (!encoding || *encoding == QStringConverter::Utf8 || *encoding == QStringConverter::Latin1 || *encoding == QStringConverter::System)
        return std::nullopt;
    return encoding;
}

// Hands the device's bytes to the reader a chunk at a time, as they are or decoded, each
// chunk checked against the attribute and token bounds before the reader parses it.
class Feed
{
public:
    Feed(QIODevice &device, TextEncoding encoding, qint64 maxBytes) : device_(device), encoding_(encoding), maxBytes_(maxBytes), windows1251_("windows-1251")
    {
        if (encoding_ == TextEncoding::AsWritten) {
            if (const auto wide = wideEncoding(device_))
                wide_ = QStringDecoder(*wide);
        }
    }

    // False at the end of the device, past maxBytes or past a bound.
    bool next(QXmlStreamReader &reader)
    {
        const QByteArray chunk = device_.read(std::min(kChunk, maxBytes_ - bytes_ + 1));
        if (chunk.isEmpty())
            return false;
        bytes_ += chunk.size();
        if (bytes_ > maxBytes_) {
            refusal_ = fileTooLargeText();
            return false;
        }
        if (encoding_ == TextEncoding::Windows1251) {
            const QString text = windows1251_.decode(chunk);
            refusal_ = bounds_.add(text);
            if (refusal_.isEmpty())
                reader.addData(text);
        } else {
            refusal_ = wide_.isValid() ? bounds_.add(QString(wide_.decode(chunk))) : bounds_.add(chunk);
            if (refusal_.isEmpty())
                reader.addData(chunk);
        }
        return refusal_.isEmpty();
    }

    // Why the document stopped being fed: too large, or a bound crossed.
    const QString &refusal() const { return refusal_; }

private:
    QIODevice &device_;
    TextEncoding encoding_;
    qint64 maxBytes_;
    qint64 bytes_ = 0;
    QString refusal_;
    QStringDecoder windows1251_;
    QStringDecoder wide_;
    sys::XmlTokenBounds bounds_;
};

bool isNamed(QStringView name, const QString &wanted) { return name.compare(wanted, Qt::CaseInsensitive) == 0; }

// The document's elements as they come: depth 1 is the root, 2 its children ("Заголовок",
// "Строки"), then the header's fields, the lines and the lines' fields. Of several
// headers or line lists the first counts; a field's text is its own text, without that
// of elements inside it. Every pass refuses a field text the database cannot keep and a
// line whose values are refused (FieldChecks), naming the line.
class StreamReader
{
public:
    StreamReader(QIODevice &device, TextEncoding encoding, qint64 maxBytes, const LineHandler &onLine) : feed_(device, encoding, maxBytes), onLine_(onLine) {}

    ReadResult read()
    {
        while (true) {
            const auto token = nextToken();
            switch (token) {
            case QXmlStreamReader::Invalid: return broken();
            case QXmlStreamReader::DTD: return refused(QStringLiteral("файл содержит определение типа документа (DTD)"));
            case QXmlStreamReader::EntityReference: return refused(QStringLiteral("файл содержит ссылку на сущность"));
            case QXmlStreamReader::StartElement:
                if (++depth_ > kMaxInvoiceDepth)
                    return refused(QStringLiteral("вложенность элементов больше %1").arg(kMaxInvoiceDepth));
                startElement();
                break;
            case QXmlStreamReader::Characters:
                if (fieldDepth_ == depth_)
                    fieldText_ += reader_.text();
                break;
            case QXmlStreamReader::EndElement:
                if (const QString why = endElement(); !why.isEmpty())
                    return refused(why);
                --depth_;
                break;
            case QXmlStreamReader::EndDocument: return finished();
            default: break;
            }
        }
    }

private:
    enum class Part {
        None,
        Header,
        Lines
    };

    QXmlStreamReader::TokenType nextToken()
    {
        while (true) {
            const auto token = reader_.readNext();
            if (token != QXmlStreamReader::Invalid || reader_.error() != QXmlStreamReader::PrematureEndOfDocumentError || !feed_.next(reader_))
                return token;
        }
    }

    void startElement()
    {
        const QStringView name = reader_.name();
        if (depth_ == 1) {
            result_.document.pointId = reader_.attributes().value(QStringLiteral("PointID")).toString();
        } else if (depth_ == 2) {
            part_ = Part::None;
            if (!headerSeen_ && isNamed(name, QStringLiteral("Заголовок"))) {
                headerSeen_ = true;
                part_ = Part::Header;
            } else if (!linesSeen_ && isNamed(name, QStringLiteral("Строки"))) {
                linesSeen_ = true;
                part_ = Part::Lines;
            }
        } else if (part_ == Part::Lines && depth_ == 3) {
            line_.clear();
            ++lineNumber_;
        } else if ((part_ == Part::Header && depth_ == 3) || (part_ == Part::Lines && depth_ == 4)) {
            fieldDepth_ = depth_;
            // Both keep their room from field to field.
            fieldName_.resize(0);
            fieldName_.append(name);
            fieldText_.resize(0);
        }
    }

    // Why the file is refused at the element's end; empty when it is not.
    QString endElement()
    {
        if (depth_ == fieldDepth_) {
            fieldDepth_ = 0;
            if (const QString why = fieldTextRefusal(fieldText_); !why.isEmpty())
                return where() + QStringLiteral(", поле ") + fieldName_ + QStringLiteral(": ") + why;
            (part_ == Part::Header ? result_.document.header : line_).add(fieldName_, fieldText_);
        } else if (part_ == Part::Lines && depth_ == 3) {
            if (const QString why = lineRefusal(line_); !why.isEmpty())
                return where() + QStringLiteral(": ") + why;
            if (onLine_)
                onLine_(line_);
        } else if (depth_ == 2) {
            part_ = Part::None;
        }
        return {};
    }

    // The header, or the line being read with its number.
    QString where() const { return part_ == Part::Header ? QStringLiteral("заголовок") : QStringLiteral("строка накладной %1").arg(lineNumber_); }

    ReadResult finished()
    {
        result_.status = headerSeen_ && linesSeen_ ? ReadResult::Status::Invoice : ReadResult::Status::NotInvoice;
        return std::move(result_);
    }

    ReadResult refused(const QString &why)
    {
        ReadResult result;
        result.status = ReadResult::Status::Refused;
        result.error = why;
        return result;
    }

    ReadResult broken()
    {
        if (!feed_.refusal().isEmpty())
            return refused(feed_.refusal());
        ReadResult result;
        result.status = ReadResult::Status::Malformed;
        result.truncated = reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError;
        result.error = xmlErrorText(reader_);
        return result;
    }

    Feed feed_;
    const LineHandler &onLine_;
    QXmlStreamReader reader_;
    ReadResult result_;
    int depth_ = 0;
    Part part_ = Part::None;
    bool headerSeen_ = false;
    bool linesSeen_ = false;
    FieldSet line_;
    int lineNumber_ = 0; // of the line elements of "Строки", from 1
    int fieldDepth_ = 0;
    QString fieldName_;
    QString fieldText_;
};

}

TextEncoding encodingOf(QIODevice &device)
{
    const QByteArray head = device.peek(512);
    // A byte-order mark, or the zero bytes of UTF-16 and UTF-32 around the first "<".
    if (head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE") || head.left(4).contains('\0'))
        return TextEncoding::AsWritten;
    qsizetype blanks = 0;
    while (blanks < head.size() && QByteArrayLiteral(" \t\r\n").contains(head.at(blanks)))
        ++blanks;
    device.seek(device.pos() + blanks);
    static const QRegularExpression declared(QStringLiteral("^<\\?xml\\s[^>]*\\bencoding\\s*="));
    if (declared.match(QString::fromLatin1(head.mid(blanks))).hasMatch())
        return TextEncoding::AsWritten;
    // No declared encoding: UTF-8 by the XML rules, but the system's own files are Windows-1251.
    return isUtf8(device) ? TextEncoding::AsWritten : TextEncoding::Windows1251;
}

ReadResult readInvoice(QIODevice &device, TextEncoding encoding, qint64 maxBytes, const LineHandler &onLine)
{
    return StreamReader(device, encoding, maxBytes, onLine).read();
}

}
