#pragma once
#include <memory>

class TfrmMain;

// KvironDesk's start after its single-instance lock, as main() runs it.
namespace desk {

// The application's title for windows and message boxes (the application exists).
void setUpApplication();

// Creates the main window (the database start, the settings form, the password
// prompt) and shows it. Once the prompt is painted, before any input is taken, the
// work it does not need follows: the KvironSync refresh, then the other windows,
// created hidden once each.
std::unique_ptr<TfrmMain> openMainWindow();

// The other windows: the screens with their links, the hot-key capture dialog, the
// payment types' editor and the invoice question.
void createOtherWindows(TfrmMain &window);

}
