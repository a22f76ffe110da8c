/*
 * Reads and writes program settings addressed by section and key, with blanks in names turned into
 * "_" before any lookup. A read goes through find, which tries the command line, then the database
 * table while one is set and connected, then the loaded regparams document. A write is checked for
 * name and length, has the two password settings protected by codec_, goes to the table when
 * connected, then updates document_ and saves the file through saveChange. Changes whose save
 * failed stay in unsaved_ and are handed to the next save with the new one.
 */
#include "data/settings/SettingsStore.h"
#include "data/settings/CharacterReferences.h"
#include "data/settings/ISettingsTable.h"
#include <exception>

SettingsStore::SettingsStore(SettingsStoreOptions options)
    : options_(std::move(options)), file_(options_.programDir, options_.rootName), codec_(options_.programDir + QStringLiteral("/regparams.key"))
{
    auto loaded = file_.load();
    document_ = std::move(loaded.document);
    startProblem_ = std::move(loaded.problem);
    startSource_ = loaded.source;
}

QString SettingsStore::storedName(const QString &name)
{
    QString out = name;
    return out.replace(QLatin1Char(' '), QLatin1Char('_'));
}

bool SettingsStore::isSecret(const QString &section, const QString &key) const
{
    auto is = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // The computer name goes through storedName as section names do, so a computer "MY PC" has its
    // password in "DBParams_MY_PC".
    const QString suffix = storedName(options_.computerName);
    return (is(section, "DBParams_" + suffix) && is(key, QStringLiteral("DBPassword")))
           || (is(section, "Internet_" + suffix) && is(key, QStringLiteral("Пароль_пользователя_прокси-сервера")));
}

std::optional<QString> SettingsStore::fromCommandLine(const QString &section, const QString &key) const
{
    const QString dbSection = "DBParams_" + storedName(options_.computerName);
    // Only these three sections, matched with case, take command-line values; the key itself is
    // matched without case.
    if (section != QLatin1String("Params") && section != QLatin1String("DBParams") && section != dbSection)
        return std::nullopt;
    for (const QString &arg : options_.cmdLineParams) {
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // Arguments without "=" or starting with it are skipped: "DBName=base.fdb" yields
        // "base.fdb" for key "dbname".
        if (eq <= 0 || arg.left(eq).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QString value = arg.mid(eq + 1);
        // The first argument naming the key decides: "DBName=" ends the search with nothing, so
        // later arguments are not looked at and the table or document answers.
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<QString> SettingsStore::fromTable(const QString &section, const QString &key, bool secret) const
{
    if (!options_.table || !options_.table->connected())
        return std::nullopt;
    try {
        const auto row = options_.table->read(section, key);
        if (!row)
            return std::nullopt;
        // A row whose value is null counts as found, with empty text. Character references are
        // turned back into characters before any unprotecting.
        const QString stored = settingsxml::resolveCharacterReferences(row->value.value_or(QString()));
        return secret ? codec_.unprotect(stored) : stored;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> SettingsStore::fromDocument(const QString &section, const QString &key, bool secret) const
{
    auto text = document_.value(section, key);
    if (text && secret)
        text = codec_.unprotect(*text);
    // Blank or whitespace-only text counts as missing, so GetParam then answers the caller's
    // default.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> SettingsStore::find(const QString &rawSection, const QString &rawKey) const
{
    const QString section = storedName(rawSection);
    const QString key = storedName(rawKey);
    const bool secret = isSecret(section, key);
    if (auto v = fromCommandLine(section, key))
        return v;
    if (auto v = fromTable(section, key, secret))
        return v;
    return fromDocument(section, key, secret);
}

QString SettingsStore::GetParam(const QString &section, const QString &key, const QString &defaultValue) const
{
    return find(section, key).value_or(defaultValue);
}

bool SettingsStore::hasValue(const QString &section, const QString &key) const { return find(section, key).has_value(); }

bool SettingsStore::refuse(const QString &message)
{
    lastError_ = message;
    return false;
}

bool SettingsStore::SetParam(const QString &rawSection, const QString &rawKey, const QString &value)
{
    const QString section = storedName(rawSection);
    const QString key = storedName(rawKey);
    lastError_.clear();
    // Names must stand as XML element names because each becomes an element of regparams.xml.
    if (!settingsxml::isXmlName(section) || !settingsxml::isXmlName(key))
        return refuse(QStringLiteral("Недопустимое имя параметра «%1» раздела «%2»: параметр не сохранён.").arg(key, section));
    // The length limit applies to the typed value; the later check covers the stored form, which
    // protection and references lengthen.
    if (value.size() > kSettingValueMaxLength)
        return refuse(QStringLiteral("Значение параметра «%1» раздела «%2» длиннее %3 символов и не сохранено.").arg(key, section).arg(kSettingValueMaxLength));
    QString stored = value;
    if (isSecret(section, key)) {
        const auto sealed = codec_.protect(value);
        if (!sealed)
            return refuse(QStringLiteral("Не удалось защитить пароль «%1»: нет доступа к файлу ключа %2. Пароль не сохранён.").arg(key, codec_.keyFilePath()));
        stored = *sealed;
    }
    // The table keeps what Windows-1251 lacks as the file does: as references.
    const QString tableForm = settingsxml::withCharacterReferences(stored);
    if (tableForm.size() > kStoredValueMaxLength)
        return refuse(QStringLiteral("Значение параметра «%1» раздела «%2» в сохраняемом виде длиннее %3 символов и не сохранено.")
                          .arg(key, section)
                          .arg(kStoredValueMaxLength));
    // What the document and the table already hold is not written again.
    if (unsaved_.isEmpty() && holds(section, key, value))
        return true;
    if (options_.table && options_.table->connected()) {
        try {
            options_.table->write(section, key, tableForm);
        } catch (const std::exception &) {
            // The document still takes the value; the table is read again at the next open.
        }
    }
    document_.setValue(section, key, stored);
    return saveChange({section, key, stored});
}

bool SettingsStore::removeSection(const QString &rawSection)
{
    const QString section = storedName(rawSection);
    lastError_.clear();
    // No section of that name means nothing changed and nothing is saved; that still counts as
    // success.
    if (!document_.removeSection(section))
        return true;
    return saveChange({section, {}, {}, true});
}

bool SettingsStore::setFileParam(const QString &rawSection, const QString &rawKey, const QString &value)
{
    const QString section = storedName(rawSection);
    const QString key = storedName(rawKey);
    lastError_.clear();
    // Writes the value as given into the document only, with no table write; an equal value
    // already there saves nothing.
    if (document_.value(section, key) == value)
        return true;
    document_.setValue(section, key, value);
    return saveChange({section, key, value});
}

bool SettingsStore::hasFileValue(const QString &section, const QString &key) const
{
    const QString name = storedName(section);
    const QString stored = storedName(key);
    // Checks the document alone, unprotecting a secret before treating blank text as missing.
    return fromDocument(name, stored, isSecret(name, stored)).has_value();
}

bool SettingsStore::holdsStored(const QString &stored, const QString &value, bool secret) const
{
    if (!secret)
        return stored == value;
    // An older plain password is protected at its next write.
    return ProtectedValueCodec::isProtected(stored) && codec_.unprotect(stored) == value;
}

bool SettingsStore::holds(const QString &section, const QString &key, const QString &value) const
{
    const bool secret = isSecret(section, key);
    const auto inDocument = document_.value(section, key);
    if (!inDocument || !holdsStored(*inDocument, value, secret))
        return false;
    if (!options_.table || !options_.table->connected())
        return true;
    try {
        const auto row = options_.table->read(section, key);
        // A row with a null value, or a read that throws, counts as not held, so the value is
        // written again.
        return row && row->value && holdsStored(settingsxml::resolveCharacterReferences(*row->value), value, secret);
    } catch (const std::exception &) {
        return false;
    }
}

bool SettingsStore::saveChange(const SettingChange &change)
{
    // The whole pending list goes to the file with the document; on failure it stays queued and
    // lastError_ takes the file's message.
    unsaved_.append(change);
    QString error;
    if (!file_.save(unsaved_, document_, error))
        return refuse(error);
    unsaved_.clear();
    return true;
}
