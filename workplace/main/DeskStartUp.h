#pragma once
#include <memory>

class TfrmMain;

// KvironDesk's start after its single-instance lock, as main() runs it.
namespace desk {

// The application's title for windows and message boxes (the application exists).
void setUpApplication();

// Creates the main window (the KvironSync refresh, the database start, the
// settings' load, the password prompt), shows it and lets the prompt paint.
std::unique_ptr<TfrmMain> openMainWindow();

// The workplace's other windows, created hidden once each after the prompt: the
// settings form in its tab, the screens with their links, the hot-key capture
// dialog, the payment types' editor and the invoice question.
void createOtherWindows(TfrmMain &window);

}
