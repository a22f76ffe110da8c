#pragma once
#include <QString>

// Where the settings form reads and writes its settings (the settings store:
// command line, settings table, regparams.xml).
class ISettingsStore
{
public:
    virtual ~ISettingsStore() = default;
    virtual QString GetParam(const QString &section, const QString &key,
                             const QString &defaultValue) const = 0;
    virtual void SetParam(const QString &section, const QString &key, const QString &value) = 0;
};
