#pragma once
#include <memory>

class TfrmMain;

// KvironDesk's start after its single-instance lock, as main() runs it.
namespace desk {

// The application's title for windows and message boxes (the application exists).
void setUpApplication();

class DeskApplication;

// Runs the application's start with the database-opening window shown while the
// database opens and the data is prepared; the window is gone when it ends.
bool startApplication(DeskApplication &application);

// Creates the main window as a view of the started application (the password
// prompt, or the connection settings asked for), shows it and lets the prompt paint;
// then the KvironSync refresh starts.
std::unique_ptr<TfrmMain> openMainWindow(DeskApplication &application);

// The workplace's other windows, created hidden once each after the prompt: the
// settings form in its tab, the screens with their links, the hot-key capture
// dialog, the payment types' editor and the invoice question.
void createOtherWindows(TfrmMain &window);

}
