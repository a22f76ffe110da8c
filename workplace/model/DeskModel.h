#pragma once
#include "workplace/model/DeskServices.h"
#include "workplace/model/DeskSettings.h"
#include "workplace/model/HotKeyTable.h"
#include "workplace/model/ImportTimer.h"

#include <QHash>
#include <QObject>

class SettingsStore;

namespace configsettings {
struct Setting;
}

namespace desk {

// KvironDesk's application state, without widgets: the settings as values read
// through the settings store, the logged-in user, the hot keys, the import timer and
// the services the screens ask of each other. The settings form edits it; the other
// screens read it.
class DeskModel final : public QObject, public ISettingsView
{
    Q_OBJECT
public:
    // Loads the five connection settings (the others load with load()).
    DeskModel(SettingsStore &store, QString computerName, QString programFolder, QObject *parent = nullptr);

    SettingsStore &store() const { return store_; }
    const QString &computerName() const { return computerName_; }
    const QString &programFolder() const { return programFolder_; }

    // LoadSettings: every setting but the connection settings from the store, then
    // every value written back, so that the defaults of missing settings become real
    // and the connection this program started with stays the stored one.
    void load();
    // True once load() ran: the model then holds every setting.
    bool loaded() const { return loaded_; }
    // A setting's value as it is stored, and its change by the settings form's control
    // (not saved yet, but what the screens read from now on).
    QString text(const configsettings::Setting &setting) const;
    void edit(const configsettings::Setting &setting, const QString &text);
    // "Сохранить": writes the settings whose value is not the one the store holds;
    // settingsSaved() when every one was taken. A refused value is shown and stays
    // to be written by the next save.
    bool save();
    // Writes the five connection settings alone (the lost settings' offer).
    bool saveConnection();
    // The closed period ends on the date; written at once.
    bool setStartDataWork(const QDate &date);

    // The names the pay buttons' types are chosen from (TBL_TYPES_PAY); a stored name
    // that is none of them stays stored, and the screens see no type.
    void setPayTypeNames(const QStringList &names);
    const QStringList &payTypeNames() const { return payTypeNames_; }

    // Whether the web service offers an update of the program (the update check).
    void setUpdateOffered(bool offered);
    bool updateOffered() const { return updateOffered_; }

    // The login's user found (nobody: id 0) and the "NAME_PAY=ID" lines.
    void setCurrentUser(int id, const QString &name, const RightFlags &rights);
    void setPayTypeIds(const QStringList &lines) { payTypeIds_ = lines; }

    // ISettingsView
    DeskSettings settings() const override;
    CurrentUser currentUser() const override { return user_; }
    QStringList payTypeIds() const override { return payTypeIds_; }

    HotKeyTable &hotKeys() { return hotKeys_; }
    const HotKeyTable &hotKeys() const { return hotKeys_; }
    ImportTimer &importTimer() { return *importTimer_; }
    DeskServices &services() { return services_; }

signals:
    void settingsSaved();
    // A save wrote changed connection settings (databaseChanged: another database
    // name); they take effect at the next start.
    void connectionSaved(bool databaseChanged);
    // The values changed other than by edit(): the settings form shows them again.
    void settingsChanged();
    void userChanged();
    void payTypeNamesChanged();
    void updateOfferedChanged(bool offered);

private:
    enum class Write {
        All,
        Changed,
        Connection
    };
    bool write(Write which);
    // The database name written by a save: marked for a new database there.
    void chooseDatabase(Write which);
    QString section(const configsettings::Setting &setting) const;
    QString storedText(const configsettings::Setting &setting) const;
    void loadSetting(const configsettings::Setting &setting);

    SettingsStore &store_;
    QString computerName_;
    QString programFolder_;
    DeskSettings settings_;
    // The text the store holds for each setting, as last read or written.
    QHash<const configsettings::Setting *, QString> stored_;
    QStringList payTypeNames_;
    bool loaded_ = false;
    bool updateOffered_ = false;
    CurrentUser user_;
    QStringList payTypeIds_;
    HotKeyTable hotKeys_;
    ImportTimer *importTimer_;
    DeskServices services_;
};

}
