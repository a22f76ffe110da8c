#include "data/settings/XmlTree.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/XmlLimits.h"
#include <QRegularExpression>
#include <QXmlStreamReader>

const XmlElement *XmlElement::child(const QString &childName) const
{
    for (const XmlElement &c : children)
        if (c.name.compare(childName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

XmlElement *XmlElement::child(const QString &childName) { return const_cast<XmlElement *>(std::as_const(*this).child(childName)); }

namespace {

// The document as text, with its declaration removed (the reader would
// otherwise look at the encoding a second time).
QString decodeDocument(const QByteArray &bytes)
{
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    const QString head = QString::fromLatin1(bytes.left(200));
    const auto match = declaration.match(head);
    const bool utf8 = match.hasMatch() && match.captured().contains(QStringLiteral("utf-8"), Qt::CaseInsensitive);
    QString text = utf8 ? QString::fromUtf8(bytes) : sys::fromWindows1251(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.remove(declaration);
}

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
    return std::nullopt;
}

}

std::optional<XmlElement> settingsxml::parseXmlDocument(const QByteArray &bytes, QString *error, qint64 maxBytes)
{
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
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.\\-]*$"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(name).hasMatch();
}
