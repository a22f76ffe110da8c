#pragma once
#include "workplace/model/DeskServices.h"

#include <QObject>
#include <functional>

class QTimer;

namespace desk {

// TimerImportExport: a turn of the invoice import every minute from the login to the
// logout, and the runs the user asks for (the settings form's button, the hot key).
// The timer waits while a run goes.
class ImportTimer final : public QObject, public IInvoiceImport
{
    Q_OBJECT
public:
    explicit ImportTimer(QObject *parent = nullptr);

    struct Runs
    {
        std::function<void()> now;  // a run the user asked for
        std::function<void()> turn; // a timer turn (may skip); now when unset
    };
    void setRuns(Runs runs) { runs_ = std::move(runs); }

    // A turn now, then one every minute (the login).
    void TimerImportExportTimer();
    // The button "Выполнить импорт данных" and the hot key.
    void runNow();
    // IInvoiceImport: runNow().
    void importNow() override { runNow(); }
    // The logout.
    void stop();
    bool isActive() const;

    // While false the button is disabled and the hot key runs nothing.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    QTimer *TimerImportExport;

signals:
    void enabledChanged(bool enabled);
    // A run the user asked for starts.
    void runAsked();

private:
    Runs runs_;
    bool enabled_ = true;
};

}
