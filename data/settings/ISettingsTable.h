#pragma once
#include <QString>
#include <optional>

// TBL_PROG_PARAMS as the settings store sees it (ITEM_NAME = section,
// PARAM_NAME = key, VALUE_PARAM = value).
class ISettingsTable
{
public:
    virtual ~ISettingsTable() = default;
    virtual bool connected() const = 0;

    struct Row
    {
        std::optional<QString> value; // VALUE_PARAM; nothing for NULL
    };
    // SQLGetParams: the row of (section, key), or nothing when there is none.
    // Throws on a statement error.
    virtual std::optional<Row> read(const QString &section, const QString &key) = 0;
    // SQLSAvePArams (update or insert) and commit retaining. Throws on error.
    virtual void write(const QString &section, const QString &key, const QString &value) = 0;
};
