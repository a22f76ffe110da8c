/*
 * Parses a settings or invoice XML file into a plain tree of XmlElement. The bytes are decoded
 * first, as UTF-8 when the declaration says so and otherwise as Windows-1251, the byte-order mark
 * and declaration are dropped, and the text goes to QXmlStreamReader. readElement builds each
 * element recursively, stopping at a depth limit, and parseXmlDocument keeps the first root
 * element or reports the reader's error with its line. isXmlName checks whether a name can be
 * written back as an element.
 */
#include "data/settings/XmlTree.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/XmlLimits.h"
#include <QXmlStreamReader>

const XmlElement *XmlElement::child(const QString &childName) const
{
    for (const XmlElement &c : children)
        if (c.name.compare(childName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Shares the const lookup; the cast only removes const that this non-const object did not have.
XmlElement *XmlElement::child(const QString &childName) { return const_cast<XmlElement *>(std::as_const(*this).child(childName)); }

namespace {

// The length of the declaration that opens the text (blanks before it
// included), 0 when there is none: "<?xml", then anything up to the first ">",
// which "?" must precede.
qsizetype declarationLength(QStringView text)
{
    qsizetype at = 0;
    // Skips blanks, tab, line feed, vertical tab, form feed and carriage return before the
    // declaration.
    while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r')))
        ++at;
    if (!text.mid(at).startsWith(u"<?xml"))
        return 0;
    const qsizetype close = text.indexOf(u'>', at);
    // "<?xml version="1.0"?>" counts up to and including its ">"; a ">" not preceded by "?" means
    // no declaration and 0.
    return close > at && text[close - 1] == u'?' ? close + 1 : 0;
}

// The document as text, with its declaration removed (the reader would
// otherwise look at the encoding a second time).
QString decodeDocument(const QByteArray &bytes)
{
    // The first 200 bytes read as Latin-1 are enough to find the ASCII declaration and its
    // encoding name.
    const QString head = QString::fromLatin1(bytes.left(200));
    const bool utf8 = QStringView(head).left(declarationLength(head)).contains(u"utf-8", Qt::CaseInsensitive);
    QString text = utf8 ? QString::fromUtf8(bytes) : sys::fromWindows1251(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Declaration length is measured again on the decoded text, since offsets in bytes and in
    // characters can differ.
    return text.remove(0, declarationLength(text));
}

// Called with the reader on a start tag; text chunks anywhere inside, also between children, are
// joined into one string.
std::optional<XmlElement> readElement(QXmlStreamReader &reader, int depth)
{
    if (sys::xmlTooDeep(reader, depth))
        return std::nullopt;
    XmlElement element;
    element.name = reader.name().toString();
    while (reader.readNext() != QXmlStreamReader::Invalid) {
        if (reader.isStartElement()) {
            auto child = readElement(reader, depth + 1);
            if (!child)
                return std::nullopt;
            element.children.append(std::move(*child));
        } else if (reader.isCharacters()) {
            element.text += reader.text();
        } else if (reader.isEndElement()) {
            return element;
        }
    }
    // The reader ran out or failed before this element's end tag.
    return std::nullopt;
}

}

std::optional<XmlElement> settingsxml::parseXmlDocument(const QByteArray &bytes, QString *error, qint64 maxBytes)
{
    // The size is checked before any decoding, so an oversized file is never read into text.
    if (const QString tooLarge = sys::xmlTooLarge(bytes.size(), maxBytes); !tooLarge.isEmpty()) {
        if (error)
            *error = tooLarge;
        return std::nullopt;
    }
    QXmlStreamReader reader(decodeDocument(bytes));
    std::optional<XmlElement> root;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (root)
                break;
            root = readElement(reader, 1);
        }
    }
    // An empty or tagless document gets an error of its own so it takes the same error path as
    // malformed XML.
    if (!reader.hasError() && !root)
        reader.raiseError(QStringLiteral("нет корневого элемента"));
    if (reader.hasError()) {
        if (error)
            *error = sys::xmlErrorString(reader, bytes) + QStringLiteral(" (строка %1)").arg(reader.lineNumber());
        return std::nullopt;
    }
    return root;
}

void GetXMLValue(const XmlElement &item, const QString &name, QString &value, const QString &defaultValue)
{
    const XmlElement *found = item.child(name);
    value = found ? found->text : defaultValue;
}

bool settingsxml::isXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        const bool first = i == 0;
        // A surrogate pair is joined first so a letter outside the basic plane counts as one
        // letter.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        // Example: "Пароль_1" fits, "1abc" and "a b" do not; a digit, "." or "-" may only follow
        // the first character.
        const bool fits = QChar::isLetter(c) || c == U'_' || (!first && (QChar::isNumber(c) || c == U'.' || c == U'-'));
        if (!fits)
            return false;
    }
    return true;
}
