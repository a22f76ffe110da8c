#include "workplace/model/DeskModel.h"

namespace desk {

DeskModel::DeskModel(SettingsStore &store, QString computerName, QObject *parent)
    : QObject(parent), store_(store), computerName_(std::move(computerName))
{
}

}
