#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A plain element tree: enough for the settings document and the invoice files.
struct XmlElement
{
    QString name;
    QString text; // the character data directly inside the element
    QList<XmlElement> children;

    // The first child named `name` without regard to letter case.
    const XmlElement *child(const QString &childName) const;
    XmlElement *child(const QString &childName);
};

// Largest document settingsxml::parseXmlDocument reads unless told otherwise.
inline constexpr qint64 kXmlDocumentMaxBytes = 16 * 1024 * 1024;

namespace settingsxml {

// Parses a document; the declared encoding is honoured (Windows-1251 when
// none is declared). Nothing when the text is not well-formed XML, nests
// deeper than sys::kXmlMaxDepth or is larger than maxBytes.
std::optional<XmlElement> parseXmlDocument(const QByteArray &bytes, QString *error = nullptr, qint64 maxBytes = kXmlDocumentMaxBytes);

}

// value := the text of item's first child element named `name` (any case),
// unchanged even when empty; defaultValue when there is none.
void GetXMLValue(const XmlElement &item, const QString &name, QString &value, const QString &defaultValue);

namespace settingsxml {

// True when `name` can stand as an XML element name.
bool isXmlName(const QString &name);

}
