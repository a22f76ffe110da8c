#pragma once
#include "workplace/config/DeskSettings.h"
#include "workplace/model/DeskServices.h"

#include <QObject>

class SettingsStore;

namespace desk {

// KvironDesk's application state, without widgets: the settings as values read
// through the settings store, the logged-in user, and the services the screens
// ask of each other. The settings form edits it; the other screens read it.
class DeskModel final : public QObject, public ISettingsView
{
    Q_OBJECT
public:
    DeskModel(SettingsStore &store, QString computerName, QObject *parent = nullptr);

    SettingsStore &store() const { return store_; }
    const QString &computerName() const { return computerName_; }

    // ISettingsView
    DeskSettings settings() const override { return settings_; }
    CurrentUser currentUser() const override { return user_; }
    QStringList payTypeIds() const override { return payTypeIds_; }

    DeskServices &services() { return services_; }

private:
    SettingsStore &store_;
    QString computerName_;
    DeskSettings settings_;
    CurrentUser user_;
    QStringList payTypeIds_;
    DeskServices services_;
};

}
