#pragma once

class TfrmConfig;
class TfrmMain;

namespace desk {

// Puts the invoice import (button, timer, login, hot key) and the MNN loading behind the
// settings form's buttons, reporting to the main window's status bar.
void installImportHooks(TfrmMain &main, TfrmConfig &config);

}
