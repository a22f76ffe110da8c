/*
 * Implements the XML limit helpers. Two of them check depth and size, one collects an element's
 * text without recursion, and the rest rewrite the reader's error text so that invisible
 * characters show as codes.
 */
#include "platform/sys/XmlLimits.h"
#include <QXmlStreamReader>

namespace sys {

bool xmlTooDeep(QXmlStreamReader &reader, int depth, int maxDepth)
{
    if (depth <= maxDepth)
        return false;
    reader.raiseError(QStringLiteral("вложенность элементов глубже %1 уровней").arg(maxDepth));
    return true;
}

QString xmlTooLarge(qint64 size, qint64 maxBytes)
{
    if (size <= maxBytes)
        return {};
    return QStringLiteral("файл больше %1 байт").arg(maxBytes);
}

QString readFieldText(QXmlStreamReader &reader, int depth, int maxDepth)
{
    QString text;
    // level is the depth of the element the reader is in. When an end element takes it below
    // depth, the field itself has closed. For example, with depth 3 a child opens (4) and closes
    // (3), then the field's end brings it to 2 and the text is returned.
    int level = depth;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xmlTooDeep(reader, ++level, maxDepth))
                return {};
            break;
        case QXmlStreamReader::EndElement:
            if (--level < depth)
                return text;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: text += reader.text(); break;
        default: break;
        }
    }
    // If the input ends before the field's end element, including after a raised error, the text
    // is empty.
    return {};
}

QString visibleCharacters(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        // For example, NUL becomes "U+0000". rightJustified pads short hex codes to four digits.
        case QChar::Separator_Paragraph: shown += QStringLiteral("U+") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')); break;
        default: shown += c;
        }
    }
    return shown;
}

QString controlCharacterNamed(QString error, QByteArrayView document)
{
    qsizetype quotes = error.indexOf(QLatin1String("''"));
    if (quotes < 0)
        quotes = error.indexOf(QStringLiteral("«»"));
    if (quotes < 0)
        return error;
    // The raw bytes are scanned. Tab, newline and carriage return are passed over, so the first
    // other byte below 0x20 is named.
    for (const char byte : document) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 && code != '\t' && code != '\n' && code != '\r')
            return error.insert(quotes + 1, visibleCharacters(QString(QChar(code))));
    }
    return error.insert(quotes + 1, QStringLiteral("управляющий символ"));
}

QString xmlErrorString(const QXmlStreamReader &reader, QByteArrayView document)
{
    return controlCharacterNamed(visibleCharacters(reader.errorString()), document);
}

}
