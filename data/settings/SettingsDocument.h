#pragma once
#include "data/settings/XmlTree.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Root names of the settings document.
inline constexpr const char *kDeskSettingsRoot = "Davuvezaduz";
inline constexpr const char *kSyncSettingsRoot = "Квирон_Учет";
// Written by older versions; not an XML name, so it is mended on reading.
inline constexpr const char *kOldSyncSettingsRoot = "Квирон Учет";

// regparams.xml in memory: root, one element per section, one per key.
class SettingsDocument
{
public:
    explicit SettingsDocument(const QString &rootName = QLatin1String(kDeskSettingsRoot));

    // Nothing when the bytes are no well-formed document (error says why).
    static std::optional<SettingsDocument> parse(const QByteArray &bytes, QString *error = nullptr);
    // Windows-1251 with the declaration line the other programs expect.
    QByteArray serialize() const;

    void setRootName(const QString &name) { root_.name = name; }
    QString rootName() const { return root_.name; }

    // The names of the sections, in their order.
    QStringList sectionNames() const;
    // The key's text, or nothing when the section or key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Sets the text; an element found in another letter case takes the given name.
    void setValue(const QString &section, const QString &key, const QString &text);
    // Drops the first section named exactly so (letter case counts); false when there is none.
    bool removeSection(const QString &section);

private:
    XmlElement root_;
};
