#pragma once
#include <functional>

class TfrmMain;

namespace desk {

class DeskModel;

// Puts the invoice import (button, timer, login, hot key) behind the model's import
// timer, reporting to the main window's status bar.
void installImportHooks(TfrmMain &main, DeskModel &model);

// The MNN loading of "Загрузить МНН", with the main window's progress bar and status bar.
std::function<void()> mnnLoad(TfrmMain &main);

}
