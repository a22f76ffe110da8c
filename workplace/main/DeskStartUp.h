#pragma once
#include <memory>

class TfrmMain;

// KvironDesk's start after its single-instance lock, as main() runs it.
namespace desk {

// The application's title for windows and message boxes (the application exists).
void setUpApplication();

// Creates the main window (the database start, the settings form, the password
// prompt) and shows it. Once the prompt is painted, without taking input, the
// KvironSync refresh follows.
std::unique_ptr<TfrmMain> openMainWindow();

// The workplace's other windows, created hidden once each after the prompt: the
// screens with their links, the hot-key capture dialog, the payment types' editor
// and the invoice question.
void createOtherWindows(TfrmMain &window);

}
