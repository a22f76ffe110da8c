/*
 * Holds the settings as values in DeskSettings and remembers, per setting, the text the store
 * holds, so that a save can tell which values changed. The constructor reads only the connection
 * settings; load() reads the rest and writes everything back; edit() changes values in memory
 * only, and save() writes those that differ. Every write goes through write(), which gathers
 * refused values into one error message and, after a changed database name, marks it for creation.
 */
#include "workplace/model/DeskModel.h"

#include "workplace/model/ConfigSettings.h"
#include "workplace/model/SettingText.h"

#include "data/settings/SettingsStore.h"
#include "data/settings/StoreConnectionSettings.h"
#include "platform/ui/MessageService.h"

namespace desk {

using configsettings::Setting;

namespace {
// Compared with a setting's key to tell that the database name itself changed.
const QString kDBNameKey = QStringLiteral("DBName");
}

DeskModel::DeskModel(SettingsStore &store, QString computerName, QString programFolder, QObject *parent)
    : QObject(parent), store_(store), computerName_(std::move(computerName)), programFolder_(std::move(programFolder)), importTimer_(new ImportTimer(this))
{
    setObjectName(QStringLiteral("DeskModel"));
    for (const Setting &setting : configsettings::all()) {
        // Only the connection settings here, so the database can be reached before load() reads
        // the rest.
        if (setting.connection)
            loadSetting(setting);
    }
    // The screens reach the import timer through the services; the timer is a Qt child of this
    // model.
    services_.import = importTimer_;
}

QString DeskModel::section(const Setting &setting) const { return configsettings::sectionName(setting.section, computerName_); }

QString DeskModel::storedText(const Setting &setting) const
{
    return store_.GetParam(section(setting), setting.key, configsettings::defaultOf(setting, programFolder_));
}

void DeskModel::loadSetting(const Setting &setting)
{
    const QString text = storedText(setting);
    configsettings::readText(settings_, setting, text, programFolder_);
    // The stored text is remembered only when the store really has the key; a missing key leaves
    // no entry, so the next write counts it as changed and stores the default.
    if (store_.hasValue(section(setting), setting.key))
        stored_.insert(&setting, text);
    else
        stored_.remove(&setting);
}

void DeskModel::load()
{
    for (const Setting &setting : configsettings::all()) {
        if (!setting.connection)
            loadSetting(setting);
    }
    loaded_ = true;
    emit settingsChanged();
    // Write::All stores every setting whether changed or not, and never marks a database for
    // creation.
    write(Write::All);
}

QString DeskModel::text(const Setting &setting) const { return configsettings::textOf(settings_, setting); }

void DeskModel::edit(const Setting &setting, const QString &text) { configsettings::readText(settings_, setting, text, programFolder_); }

bool DeskModel::save()
{
    if (!write(Write::Changed))
        return false;
    emit settingsSaved();
    return true;
}

bool DeskModel::saveConnection() { return write(Write::Connection); }

bool DeskModel::setStartDataWork(const QDate &date)
{
    settings_.startDataWork = date;
    emit settingsChanged();
    return write(Write::Changed);
}

bool DeskModel::write(Write which)
{
    QStringList refused;
    bool connectionChanged = false;
    bool databaseChanged = false;
    for (const Setting &setting : configsettings::all()) {
        if (which == Write::Connection && !setting.connection)
            continue;
        const QString value = text(setting);
        const auto held = stored_.constFind(&setting);
        // Changed when nothing is remembered for the setting or the remembered text differs.
        const bool changed = held == stored_.cend() || *held != value;
        if (which == Write::Changed && !changed)
            continue;
        // Only an accepted value updates the record; a refused one keeps the old text, so the next
        // save sees it as changed again.
        if (store_.SetParam(section(setting), setting.key, value)) {
            stored_.insert(&setting, value);
            connectionChanged = connectionChanged || (setting.connection && changed);
            databaseChanged = databaseChanged || (setting.connection && changed && setting.key == kDBNameKey);
        } else {
            refused << store_.lastError();
        }
    }
    if (databaseChanged && which != Write::All)
        chooseDatabase(which);
    if (connectionChanged && which == Write::Changed)
        emit connectionSaved(databaseChanged);
    // A refused value stays, so the user can shorten it and save again.
    refused.removeDuplicates();
    if (!refused.isEmpty())
        ui::showUnderTitle(refused.join('\n'), ui::Icon::Error);
    return refused.isEmpty();
}

void DeskModel::chooseDatabase(Write which)
{
    // A name saved on the form may get a new database at the next start; the lost
    // settings' offer asks for the database that is there, unless it was to be made.
    StoreConnectionSettings connection(store_, programFolder_);
    // A form save always marks the new name; a connection-only write marks it only when a creation
    // is already marked.
    if (which == Write::Changed || !connection.markedCreation().isEmpty())
        connection.markCreation(settings_.dbName);
}

DeskSettings DeskModel::settings() const
{
    DeskSettings values = settings_;
    // Cleared in the returned copy only: settings_ keeps the name, so it stays stored. Before any
    // names are set, every pay type reads as empty.
    for (QString &name : values.payTypes) {
        if (!payTypeNames_.contains(name))
            name.clear();
    }
    return values;
}

void DeskModel::setPayTypeNames(const QStringList &names)
{
    payTypeNames_ = names;
    emit payTypeNamesChanged();
}

void DeskModel::setUpdateOffered(bool offered)
{
    updateOffered_ = offered;
    emit updateOfferedChanged(offered);
}

void DeskModel::setCurrentUser(int id, const QString &name, const RightFlags &rights)
{
    user_ = {id, name, rights};
    emit userChanged();
}

}
