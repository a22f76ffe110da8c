#pragma once
#include "workplace/hotkeys/ActionRegistry.h"
#include "workplace/hotkeys/ScreenActions.h"
#include "workplace/main/TabRules.h"
#include "workplace/model/DeskServices.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class ProgParamsTable;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTimer;
class SettingsStore;
class StoreConnectionSettings;
class TWorkForm;
class TfrmConfig;
class TmdData;
namespace desk {
class DeskModel;
class DeskStock;
}
namespace startup {
class BackgroundSyncRefresh;
}

// "Кассовый регистратор": the main window of KvironDesk. One tab control; its
// first tab holds the login panel, every other tab a work screen.
class TfrmMain final : public QMainWindow
{
    Q_OBJECT
public:
    // Creation runs FormCreate: the KvironSync refresh (beside the rest, awaited
    // at destruction), the database start, the settings' load and the password prompt.
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The tab change handling; a null sender only resets the tabs.
    void sPageControl1Change(QObject *sender);
    // Before a user's tab change; false refuses it.
    bool sPageControl1Changing();
    // Makes a tab active and runs the tab change with a null sender (as hot keys do).
    void switchToTab(tabs::Tab tab);

    void ClickBtn(QPushButton *digit);
    void btnEnterClick();
    void btnCancelClick();
    void sBitBtn1Click();
    void sBitBtn3Click();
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
    // What the screens ask of each other.
    // Made with the settings form, before any screen that asks for it.
    desk::DeskServices &services();
    TmdData *data() const { return data_.get(); }
    // The application model (made before the settings form; none when the start failed).
    desk::DeskModel *model() const { return model_.get(); }
    SettingsStore *settingsStore() const { return store_.get(); }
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
    bool HotKeyHandled = false;

protected:
    void showEvent(QShowEvent *event) override; // FormShow
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void buildTabs();
    void buildLoginPanel(QWidget *pnlEnter);
    void buildStatusBar();
    void startDatabase();
    // SQLListTypes: the payment types' names by ID (none without a connection).
    std::function<QStringList()> payTypeNames();
    bool openConnection();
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
    void showHeldReceiptCount();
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

    std::unique_ptr<startup::BackgroundSyncRefresh> syncRefresh_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<StoreConnectionSettings> connectionSettings_;
    std::unique_ptr<ProgParamsTable> progParams_;
    std::unique_ptr<TmdData> data_;
    std::unique_ptr<desk::DeskModel> model_;
    std::unique_ptr<desk::DeskStock> stock_; // the stock lookup and recount of the services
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
    bool timerObmenRunning_ = false;
    bool timerErrorShown_ = false; // a timer run's database error was shown
    ScreenHooks hooks_;
};

extern TfrmMain *frmMain;
