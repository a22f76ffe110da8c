#pragma once
#include "data/settings/ProtectedValue.h"
#include "data/settings/SettingsFile.h"
#include <QString>
#include <QStringList>

class ISettingsTable;

// Longest value a setting takes, as typed.
inline constexpr int kSettingValueMaxLength = 150;
// Longest stored form (a protected password, character references) that
// TBL_PROG_PARAMS.VALUE_PARAM holds.
inline constexpr int kStoredValueMaxLength = 1000;

struct SettingsStoreOptions
{
    QString programDir;
    QString rootName = QLatin1String(kDeskSettingsRoot);
    QString computerName;
    QStringList cmdLineParams;       // the program's arguments, its own path excluded
    ISettingsTable *table = nullptr; // may be set later; used while connected
};

// Settings addressed by section and key. A read tries the command line (for
// "Params", "DBParams" and "DBParams_" + computer name), the table while
// connected, the settings document, then the default. A write goes to the
// table while connected and to regparams.xml. The database and proxy
// passwords are kept protected in both.
class SettingsStore
{
public:
    explicit SettingsStore(SettingsStoreOptions options);

    // Non-empty when regparams.xml was not usable at start (for the error box).
    QString startProblem() const { return startProblem_; }
    // Where this start's settings came from.
    SettingsFile::Source startSource() const { return startSource_; }

    // True when the setting has a value of its own (command line, table while
    // connected, or the document), not only the caller's default.
    bool hasValue(const QString &section, const QString &key) const;

    void setTable(ISettingsTable *table) { options_.table = table; }

    QString GetParam(const QString &section, const QString &key, const QString &defaultValue) const;
    void GetParam(const QString &section, const QString &key, QString &value, const QString &defaultValue) const
    {
        value = GetParam(section, key, defaultValue);
    }

    // False when the value was refused (longer than 150 characters, or its
    // stored form longer than the table column) or the file could not be
    // saved; lastError() then says why in Russian.
    bool SetParam(const QString &section, const QString &key, const QString &value);
    QString lastError() const { return lastError_; }

    // Drops from the settings document the first section named exactly so
    // (blanks as "_") and saves the file; the table keeps its rows. False
    // (lastError()) when the file could not be saved; true otherwise, also
    // when there was no such section.
    bool removeSection(const QString &section);
    // Writes the value into the settings document alone (what only this computer's
    // file keeps, never the database's table). False (lastError()) when the file
    // could not be saved.
    bool setFileParam(const QString &section, const QString &key, const QString &value);
    // True when the settings document holds a value of its own for the key.
    bool hasFileValue(const QString &section, const QString &key) const;

    // Blanks of a section or key name become "_".
    static QString storedName(const QString &name);

    QString computerName() const { return options_.computerName; }
    // The sections of the settings document, in their order.
    QStringList sectionNames() const { return document_.sectionNames(); }
    const SettingsFile &file() const { return file_; }

private:
    std::optional<QString> fromCommandLine(const QString &section, const QString &key) const;
    std::optional<QString> fromTable(const QString &section, const QString &key, bool secret) const;
    std::optional<QString> fromDocument(const QString &section, const QString &key, bool secret) const;
    std::optional<QString> find(const QString &section, const QString &key) const;
    bool isSecret(const QString &section, const QString &key) const;
    // True when the document and, while connected, the table hold `value` already.
    bool holds(const QString &section, const QString &key, const QString &value) const;
    bool holdsStored(const QString &stored, const QString &value, bool secret) const;
    bool refuse(const QString &message);
    bool saveChange(const SettingChange &change);

    SettingsStoreOptions options_;
    SettingsFile file_;
    ProtectedValueCodec codec_;
    SettingsDocument document_;
    QList<SettingChange> unsaved_;
    QString startProblem_;
    SettingsFile::Source startSource_ = SettingsFile::Source::File;
    QString lastError_;
};
