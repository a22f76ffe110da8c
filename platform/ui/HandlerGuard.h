#pragma once
#include <QApplication>
#include <exception>
#include <utility>

namespace ui {

// Shows an error that escaped a handler: "Ошибка" with its text.
void showEscapedError(const std::exception &error);
void showEscapedError();

// Runs a UI handler; an error that escapes it is shown and the program goes on.
template <class F>
void guarded(F &&handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception &error) {
        showEscapedError(error);
    } catch (...) {
        showEscapedError();
    }
}

// A handler for connect(): the same handler run through guarded().
template <class F>
auto guard(F handler)
{
    return [handler = std::move(handler)]() mutable { guarded(handler); };
}

// The application object of both programs: what still escapes an event handler is
// shown once and the event loop goes on.
class GuardedApplication : public QApplication
{
public:
    // Also loads Qt's Russian texts (installQtTranslations()) and makes the
    // message boxes real ones (installWidgetMessages()).
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

}
