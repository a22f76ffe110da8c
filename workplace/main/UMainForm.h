#pragma once
#include "workplace/hotkeys/ActionRegistry.h"
#include "workplace/hotkeys/ScreenActions.h"
#include "workplace/main/TabRules.h"
#include "workplace/model/DeskServices.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTimer;
class SettingsStore;
class TWorkForm;
class TfrmConfig;
class TmdData;
namespace stock {
class RecountJob;
}
namespace desk {
class DeskApplication;
class DeskModel;
}

// "Кассовый регистратор": the main window of KvironDesk, a view of the desk's
// application object (started before it). One tab control; its first tab holds the
// login panel, every other tab a work screen.
class TfrmMain final : public QMainWindow
{
    Q_OBJECT
public:
    // Creation runs FormCreate's window part: the tabs reset and the password prompt,
    // or the connection settings asked for; a failed start leaves the login disabled.
    explicit TfrmMain(desk::DeskApplication &application, QWidget *parent = nullptr);
    ~TfrmMain() override;

    desk::DeskApplication &application() const { return application_; }

    // The tab change handling; a null sender only resets the tabs.
    void sPageControl1Change(QObject *sender);
    // Before a user's tab change; false refuses it.
    bool sPageControl1Changing();
    // How a tab is switched to: as hot keys do (the tab change with a null sender,
    // nothing during a long task), or as the user does (the tab change with the tab
    // control as sender: the exit tab logs out).
    enum class TabSwitch {
        Reset,
        User,
    };
    // The one way the program switches tabs: makes the tab active and runs the tab change.
    void switchToTab(tabs::Tab tab, TabSwitch how = TabSwitch::Reset);

    void ClickBtn(QPushButton *digit);
    void btnEnterClick();
    void btnCancelClick();
    void sBitBtn1Click();
    void sBitBtn3Click();
    // The application's runExchangeTimer().
    void TimerObmenTimer();
    // The "Резерв" tab's picture for n held receipts (its number in the tab's data:
    // n - 1 up to 9, 9 for ten and more, -1 for none).
    void showHeldCount(int count);
    // Key dispatch: true when the key was taken as a hot key.
    bool FormKeyDown(QKeyEvent *event);

    // The database connection is gone: one message, the work tabs closed, back to
    // the login; the next login connects again.
    void connectionLost();
    // Closing the window, "Завершить работу" and installing an update: true when no
    // receipt waits printed but unclosed, or the cashier agrees to leave it. On No the
    // receipt tab comes back.
    bool confirmLeavingPrintedReceipt();
    // True while a register operation, a recount, an import or a transfer runs: then
    // logout, exit, tab changes, hot keys and the main window's timers do nothing.
    static bool longTaskRunning();

    // Puts a work screen into its tab (screens that come with their own modules).
    void setWorkForm(tabs::Tab tab, TWorkForm *form);

    // What the work screens add to the login, the logout and the opening of a tab.
    struct ScreenHooks
    {
        std::function<void()> afterSnapshotFill; // login, after the stock snapshot
        std::function<bool()> confirmLogout;     // false keeps the user working
        std::function<void()> beforeLogout;      // before the connection closes
        std::function<void(tabs::Tab)> afterTabOpened;
        // The answer of the question on leaving the invoice tab (TfrmNakladQuestion).
        std::function<void(int answer)> invoiceQuestionAnswered;
    };
    void setScreenHooks(ScreenHooks hooks) { hooks_ = std::move(hooks); }
    TWorkForm *workForm(tabs::Tab tab) const { return forms_[std::size_t(tab)]; }
    // A backup of the database with the progress in the progress bar and panel 0.
    void backupNow(const QString &prefix);
    // Hot-key actions that the work screens bind for themselves.
    hotkeys::ActionRegistry &actions() { return actions_; }
    // Where the screen of a tab binds its hot-key actions, with the tab's rules.
    hotkeys::ScreenActions screenActions(tabs::Tab tab);
    // What the screens ask of each other (the model's).
    desk::DeskServices &services();
    // The application's data module, model and settings store.
    TmdData *data() const;
    // None when the start failed.
    desk::DeskModel *model() const;
    SettingsStore *settingsStore() const;
    // The settings form frmConfig in its tab, made on first need: by the start after
    // the password prompt, at once when the connection settings are lost. None
    // without a model.
    TfrmConfig *settingsForm();

    QWidget *page(tabs::Tab tab) const;
    QWidget *panel(tabs::Tab tab) const;
    bool isTabVisible(tabs::Tab tab) const;
    tabs::Tab activeTab() const;

    // Panel texts of the status bar (0: progress texts, 2: the user's name).
    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString &text);

    QString ComputerName;
    QTabWidget *sPageControl1;
    QTabBar *tcShortKeys;
    QWidget *pnlLogin;
    QLabel *lblCaption;
    QLineEdit *edtPassword;
    std::array<QPushButton *, 10> digitButtons{};
    QPushButton *btnEnter;
    QPushButton *btnCancel;
    QPushButton *sBitBtn3;
    QPushButton *sBitBtn1; // the update tab's button
    QProgressBar *ProgressBar;
    QTimer *TimerObmen;
    QTimer *TimerStart;

protected:
    void showEvent(QShowEvent *event) override; // FormShow
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void buildTabs();
    void buildLoginPanel(QWidget *pnlEnter);
    void buildStatusBar();
    void connectApplication();
    stock::RecountJob *recountJob() const;
    // The login's widget part once the stock snapshot is filled.
    void showLoggedIn();
    void applyRightsToTabs();
    void prepareVisibleWorkForms();
    void showLoginOnly();
    void logout();
    void openWorkTab(tabs::Tab tab);
    void leaveShownTab();
    void hideWorkScreens();
    void rebuildShortKeyStrip();
    void clearShortKeyStrip();
    void alignShortKeyStrip();
    void performAction(const QString &action);
    // The window's own hot-key actions: the modes, the exit, the import.
    void bindOwnActions();
    void pnlEnterResize();
    // No database from the start-up (lost connection settings, a database gone, an
    // open or creation that failed): the message, then the settings tab with the
    // connection fields; a login runs the start-up again with what they name.
    void askForConnectionSettings();
    void showConnectionSettings();
    void connectionSettingsFound();

    desk::DeskApplication &application_;
    std::array<QWidget *, tabs::kTabCount> pages_{};
    std::array<QWidget *, tabs::kTabCount> panels_{};
    std::array<TWorkForm *, tabs::kTabCount> forms_{};
    hotkeys::ActionRegistry actions_;
    std::array<QLabel *, 3> statusPanels_{};
    bool created_ = false;
    bool losingConnection_ = false;
    QWidget *stripRow_ = nullptr;
    tabs::Tab shownTab_ = tabs::Tab::Enter; // the tab whose screen is shown
    bool leavingConfirmed_ = false;         // the update asked already
    bool connectionSettingsLost_ = false;   // no database yet: the connection fields on offer
    ScreenHooks hooks_;
};

extern TfrmMain *frmMain;
