#pragma once
#include <functional>

class TfrmMain;

namespace desk {

// The MNN loading of "Загрузить МНН", with the main window's progress bar and status bar.
std::function<void()> mnnLoad(TfrmMain &main);

}
