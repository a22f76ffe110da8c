/*
 * Keeps the settings XML as a tree of root, sections and keys, read through the XML parser and
 * written back in a fixed indented Windows-1251 layout. Before parsing, tags of the old root name
 * are rewritten into the current one. setValue creates missing sections and keys in place, and
 * serialize writes only those two levels below the root.
 */
#include "data/settings/SettingsDocument.h"
#include "data/settings/CharacterReferences.h"
#include "platform/sys/CodePage.h"

namespace {

// XML text with the reserved characters escaped; characters Windows-1251
// lacks become character references, so nothing is lost on the way.
QString escapeText(const QString &text)
{
    QString out;
    for (char32_t c : text.toUcs4()) {
        switch (c) {
        case '&': out += QLatin1String("&amp;"); continue;
        case '<': out += QLatin1String("&lt;"); continue;
        case '>': out += QLatin1String("&gt;"); continue;
        // XML line-end handling would turn a literal carriage return into a line feed, so it is
        // written as a reference.
        case '\r': out += QLatin1String("&#13;"); continue;
        default: break;
        }
        if (c < 0x20 && c != '\t' && c != '\n')
            continue; // not representable in XML 1.0
        if (settingsxml::isWindows1251Character(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += QStringLiteral("&#%1;").arg(static_cast<uint>(c));
    }
    return out;
}

XmlElement &childOrNew(XmlElement &parent, const QString &name)
{
    XmlElement *found = parent.child(name);
    if (!found) {
        parent.children.append(XmlElement{name, {}, {}});
        found = &parent.children.last();
    }
    // The found element takes the requested spelling, so a match in another letter case is
    // renamed.
    found->name = name;
    return *found;
}

QByteArray mendOldRoot(const QByteArray &bytes)
{
    // The file is Windows-1251, so the names are compared in that encoding; only the four exact
    // tag forms below are rewritten.
    const QByteArray oldName = sys::toWindows1251(QString::fromUtf8(kOldSyncSettingsRoot));
    const QByteArray newName = sys::toWindows1251(QString::fromUtf8(kSyncSettingsRoot));
    QByteArray mended = bytes;
    for (const char *form : {"<%1>", "</%1>", "<%1/>", "<%1 />"}) {
        const QByteArray pattern = QByteArray(form).replace("%1", oldName);
        mended.replace(pattern, QByteArray(form).replace("%1", newName));
    }
    return mended;
}

}

SettingsDocument::SettingsDocument(const QString &rootName) { root_.name = rootName; }

std::optional<SettingsDocument> SettingsDocument::parse(const QByteArray &bytes, QString *error)
{
    auto root = settingsxml::parseXmlDocument(mendOldRoot(bytes), error);
    if (!root)
        return std::nullopt;
    SettingsDocument doc;
    doc.root_ = std::move(*root);
    return doc;
}

QByteArray SettingsDocument::serialize() const
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n");
    // A root without sections is written as a single empty element.
    if (root_.children.isEmpty()) {
        text += '<' + root_.name + QStringLiteral("/>\r\n");
        return sys::toWindows1251(text);
    }
    text += '<' + root_.name + QStringLiteral(">\r\n");
    for (const XmlElement &section : root_.children) {
        text += QStringLiteral("  <") + section.name + QStringLiteral(">\r\n");
        // Only the text of each key is written; anything nested below a key, and any text of a
        // section, is not kept.
        for (const XmlElement &key : section.children)
            text += QStringLiteral("    <") + key.name + '>' + escapeText(key.text) + QStringLiteral("</") + key.name + QStringLiteral(">\r\n");
        text += QStringLiteral("  </") + section.name + QStringLiteral(">\r\n");
    }
    text += QStringLiteral("</") + root_.name + QStringLiteral(">\r\n");
    return sys::toWindows1251(text);
}

QStringList SettingsDocument::sectionNames() const
{
    QStringList names;
    for (const XmlElement &section : root_.children)
        names << section.name;
    return names;
}

std::optional<QString> SettingsDocument::value(const QString &section, const QString &key) const
{
    const XmlElement *s = root_.child(section);
    const XmlElement *k = s ? s->child(key) : nullptr;
    if (!k)
        return std::nullopt;
    return k->text;
}

void SettingsDocument::setValue(const QString &section, const QString &key, const QString &text)
{
    XmlElement &k = childOrNew(childOrNew(root_, section), key);
    k.text = text;
    // Dropping the children makes the key a leaf, matching what serialize writes.
    k.children.clear();
}

bool SettingsDocument::removeSection(const QString &section)
{
    for (qsizetype i = 0; i < root_.children.size(); ++i) {
        // The comparison is exact and the loop stops at the first match, so a second section of
        // the same name stays.
        if (root_.children[i].name == section) {
            root_.children.removeAt(i);
            return true;
        }
    }
    return false;
}
