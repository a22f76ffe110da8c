/*
 * Keeps settings rows in a map keyed by exact section and key. Switches make it report itself
 * disconnected or throw from every read and write.
 */
#pragma once
#include "data/settings/ISettingsTable.h"
#include <QMap>
#include <stdexcept>

// TBL_PROG_PARAMS in memory, for the order of the sources.
class MemoryTable : public ISettingsTable
{
public:
    bool isConnected = true;
    bool failing = false;
    // A key holding nullopt is a row whose value is NULL; read returns nullopt only when the key
    // is absent.
    QMap<std::pair<QString, QString>, std::optional<QString>> rows;

    bool connected() const override { return isConnected; }
    std::optional<Row> read(const QString &section, const QString &key) override
    {
        if (failing)
            throw std::runtime_error("statement failed");
        const auto it = rows.find({section, key});
        if (it == rows.end())
            return std::nullopt;
        return Row{it.value()};
    }
    void write(const QString &section, const QString &key, const QString &value) override
    {
        if (failing)
            throw std::runtime_error("statement failed");
        // Values over 1000 characters throw, as a column of that width would reject them.
        if (value.size() > 1000)
            throw std::runtime_error("string truncation");
        rows[{section, key}] = value;
    }
};
