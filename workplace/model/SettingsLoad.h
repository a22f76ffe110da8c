#pragma once
#include <QStringList>
#include <functional>

// Key of the file printer's output folder in the section "Params".
inline constexpr const char *kFilePrinterFolderKey = "Папка файлового принтера";

namespace desk {

class DeskModel;

// LoadSettings without the settings form, in its order: whether the web service offers
// an update, the payment types' names (none without a reader), every setting into the
// model (written back where the store differs) and the file printer's output folder.
// The form shows each step through the model's signals when it exists.
void loadSettings(DeskModel &model, const std::function<QStringList()> &payTypeNames);

}
