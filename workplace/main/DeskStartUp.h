#pragma once
#include <memory>

class TfrmMain;

// KvironDesk's start after its single-instance lock, as main() runs it.
namespace desk {

// The application's title for windows and message boxes (the application exists).
void setUpApplication();

// The main window with the other windows, created hidden once each, then shown at
// the password prompt.
std::unique_ptr<TfrmMain> openMainWindow();

}
