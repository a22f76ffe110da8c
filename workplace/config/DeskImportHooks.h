#pragma once

class TfrmConfig;
class TfrmMain;

// Puts the invoice import (button, timer, login, hot key) and the MNN loading behind the
// settings form's buttons, reporting to the main window's status bar.
void InstallImportHooks(TfrmMain &main, TfrmConfig &config);
