/*
 * Reads .fr3 XML into a Node tree and writes it back. Each element becomes a Node with its element
 * name as the class name, its attributes in order and its children in document order. read checks
 * the size limit first and then recurses through readElement, with depth starting at 1 for the
 * root; write mirrors this with writeElement.
 */
#include "platform/report/Fr3Format.h"
#include "platform/sys/XmlLimits.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

void readElement(QXmlStreamReader &xml, Node &node, int depth)
{
    // sys::xmlTooDeep decides at each level whether to go deeper.
    if (sys::xmlTooDeep(xml, depth))
        return;
    node.setClassName(xml.name().toString());
    for (const auto &a : xml.attributes())
        node.setAttr(a.qualifiedName().toString(), a.value().toString());
    while (xml.readNextStartElement()) {
        Node child;
        readElement(xml, child, depth + 1);
        // A child is appended only once it has been read without error, and on error the recursion
        // stops at once.
        if (xml.hasError())
            return;
        node.append(std::move(child));
    }
}

void writeElement(QXmlStreamWriter &xml, const Node &node)
{
    xml.writeStartElement(node.className());
    for (const auto &a : node.attributes())
        xml.writeAttribute(a.first, a.second);
    for (const auto &c : node.children())
        writeElement(xml, c);
    xml.writeEndElement();
}

} // namespace

bool Fr3Format::read(const QByteArray &data, Node &root, QString &error)
{
    if (const QString tooLarge = sys::xmlTooLarge(data.size(), kMaxBytes); !tooLarge.isEmpty()) {
        error = tooLarge;
        return false;
    }
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement()) {
        error = xml.hasError() ? sys::xmlErrorString(xml, data) : QStringLiteral("пустой файл");
        return false;
    }
    Node parsed;
    readElement(xml, parsed, 1);
    if (xml.hasError()) {
        error = QStringLiteral("%1 (строка %2)").arg(sys::xmlErrorString(xml, data)).arg(xml.lineNumber());
        return false;
    }
    // root is replaced only on success, so on failure the caller's tree is unchanged.
    root = std::move(parsed);
    return true;
}

QByteArray Fr3Format::write(const Node &root)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    writeElement(xml, root);
    xml.writeEndDocument();
    return out;
}

} // namespace report
