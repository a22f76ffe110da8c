/*
 * Builds the workplace's main window as a view of the application: a tab page per tab table entry,
 * a login keypad on the first page, a hot-key strip over the visible tabs, and a status bar with
 * text, progress and user panels. The application's signals fill the status bar, the held-receipt
 * badge and the tabs a login permits. Every tab change ends in sPageControl1Change, which hides
 * the screen recorded in shownTab_ and shows the new one. Tab moves made by code are
 * signal-blocked, so that handler runs only when called. One application-wide event filter blocks
 * input during long tasks, runs hot keys and vets tab clicks.
 */
#include "workplace/main/UMainForm.h"

#include "workplace/app/DeskApplication.h"

#include "workplace/receipt/UFormCheck.h"
#include "workplace/docs/UFormDocs.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/osnov/UFormOsnov.h"
#include "workplace/naklad/UNakladQuestion.h"
#include "workplace/main/DeskImportHooks.h"
#include "workplace/config/FileNameEdit.h"
#include "workplace/main/MainTabs.h"
#include "workplace/main/ShortKeyStrip.h"
#include "workplace/model/DeskModel.h"
#include "data/receipt/HeldReceipts.h"
#include "workplace/shared/WorkForm.h"
#include "workplace/hotkeys/ShortKeyCode.h"
#include "platform/db/Dataset.h"

#include "data/db/UData.h"
#include "data/stock/RecountJob.h"
#include "data/receipt/PrintedReceipt.h"
#include "data/reports/BackupDatabase.h"
#include "data/ui/WidgetBackupView.h"
#include "data/settings/SettingsStore.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QCloseEvent>
#include <QCheckBox>
#include <QScopeGuard>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <algorithm>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// Set by the constructor. The destructor clears it only while it still points at that window.
TfrmMain *frmMain = nullptr;

using tabs::Tab;

namespace {

// Lets queued repaints run before a tab change goes on.
void processPendingEvents() { QCoreApplication::processEvents(); }

// These are the events the filter swallows during a long task. Paint, resize and timer events
// still pass, so the window keeps drawing.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return true;
    default: return false;
    }
}

// The mode action of a tab, matched by its caption (hot-key strip).
QString modeActionOf(const QString &caption)
{
    // The two lists are parallel. The caption at index i gives the word at index i, so "Чек кассы"
    // (index 0) becomes the action "Режим \"Чек\"". The captions must match the tab table's, and
    // the actions must match the names bound in bindOwnActions.
    static const QStringList withMode = {QStringLiteral("Чек кассы"), QStringLiteral("Остатки"),   QStringLiteral("Товары"),
                                         QStringLiteral("Резерв"),    QStringLiteral("Документы"), QStringLiteral("Инвентаризация"),
                                         QStringLiteral("Дефектура"), QStringLiteral("Настройки")};
    static const QStringList words = {QStringLiteral("Чек"),       QStringLiteral("Остатки"),        QStringLiteral("Товары"),    QStringLiteral("Резерв"),
                                      QStringLiteral("Документы"), QStringLiteral("Инвентаризация"), QStringLiteral("Дефектура"), QStringLiteral("Настройки")};
    // A caption not in the list (index -1) has no mode action. Its strip cell stays empty.
    const qsizetype at = withMode.indexOf(caption);
    return at < 0 ? QString() : QStringLiteral("Режим \"%1\"").arg(words[at]);
}

// Pictures of the held-receipt count: 0..8 for 1..9, 9 for ten and more.
QIcon heldCountPicture(int count)
{
    // This is a red disc inset by one pixel on a transparent 20x20 square.
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xd0, 0x30, 0x30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(picture.rect().adjusted(1, 1, -1, -1));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    // From ten on, "9+" is drawn at 9 px so it fits the disc. For example, 12 shows "9+" and 3
    // shows "3" at 12 px.
    font.setPixelSize(count >= 10 ? 9 : 12);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, count >= 10 ? QStringLiteral("9+") : QString::number(count));
    return QIcon(picture);
}

}

// The widgets are built before FormCreate, because connecting to the application writes into the
// caption, the status panels and the progress bar. The event filter and the timers start only once
// that is done.
TfrmMain::TfrmMain(desk::DeskApplication &application, QWidget *parent) : QMainWindow(parent), application_(application)
{
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Кассовый регистратор"));
    resize(1024, 700);
    buildTabs();
    buildStatusBar();

    TimerObmen = new QTimer(this);
    TimerObmen->setObjectName(QStringLiteral("TimerObmen"));
    TimerObmen->setInterval(30000);
    // The exchange runs every 30 s through the application.
    connect(TimerObmen, &QTimer::timeout, this, ui::guard([this] { TimerObmenTimer(); }));
    TimerStart = new QTimer(this);
    TimerStart->setObjectName(QStringLiteral("TimerStart"));
    TimerStart->setInterval(500);
    // This is a single 500 ms run: it stops itself at its first timeout.
    connect(TimerStart, &QTimer::timeout, TimerStart, &QTimer::stop);

    bindOwnActions();
    FormCreate();
    // Key preview, the login panel and the tab bar, all through one filter.
    qApp->installEventFilter(this);
    TimerObmen->start();
    TimerStart->start();
}

TfrmMain::~TfrmMain()
{
    delete frmConfig; // before the data module and the store it uses
    // Drops the progress callback that captures this window. A recount after the window is gone
    // then touches no deleted bar.
    if (stock::RecountJob *recount = recountJob())
        recount->setProgress({});
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::buildTabs()
{
    // The strip row sits above the tab widget, fixed in height. The tab widget takes all the
    // remaining room.
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    stripRow_ = new QWidget(central);
    auto *stripLayout = new QHBoxLayout(stripRow_);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    tcShortKeys = new TShortKeyStrip(stripRow_);
    tcShortKeys->setObjectName(QStringLiteral("tcShortKeys"));
    // The strip only shows key names: its cells take no clicks.
    tcShortKeys->setEnabled(false);
    stripLayout->addWidget(tcShortKeys);
    stripLayout->addStretch();
    stripRow_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    sPageControl1 = new TMainTabs(central);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    // Whole captions keep the tab widths that alignShortKeyStrip copies to the strip predictable.
    sPageControl1->tabBar()->setElideMode(Qt::ElideNone);
    // One page per table entry, in table order, so a tab's index equals int(Tab). pages_ and
    // panels_ are indexed the same way.
    for (const tabs::TabInfo &info : tabs::all()) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(info.page));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        // An empty panel name gives no panel. UpdateEXE's button goes straight onto its page's
        // layout instead.
        if (*info.panel) {
            auto *panel = new QWidget(page);
            panel->setObjectName(QString::fromLatin1(info.panel));
            auto *panelLayout = new QVBoxLayout(panel);
            panelLayout->setContentsMargins(0, 0, 0, 0);
            pageLayout->addWidget(panel);
            panels_[std::size_t(info.tab)] = panel;
        }
        pages_[std::size_t(info.tab)] = page;
        sPageControl1->addTab(page, info.caption);
    }
    buildLoginPanel(panel(Tab::Enter));

    sBitBtn1 = new QPushButton(
        QStringLiteral("Есть обновление программы.\r\n\r\nДля получения обновления нажмите на этот текст.\r\n\r\nВНИМАНИЕ!! Все чеки должны быть закрыты!"),
        page(Tab::UpdateEXE));
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    sBitBtn1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    page(Tab::UpdateEXE)->layout()->addWidget(sBitBtn1);
    connect(sBitBtn1, &QPushButton::clicked, this, ui::guard([this] { sBitBtn1Click(); }));

    connect(sPageControl1, &QTabWidget::currentChanged, this, ui::guard([this] { sPageControl1Change(sPageControl1); }));

    layout->addWidget(stripRow_);
    layout->addWidget(sPageControl1, 1);
    setCentralWidget(central);
}

void TfrmMain::buildLoginPanel(QWidget *pnlEnter)
{
    pnlLogin = new QWidget(pnlEnter);
    pnlLogin->setObjectName(QStringLiteral("pnlLogin"));
    lblCaption = new QLabel(pnlLogin);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    edtPassword = new QLineEdit(pnlLogin);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);

    auto *grid = new QGridLayout(pnlLogin);
    grid->addWidget(lblCaption, 0, 0, 1, 3);
    grid->addWidget(edtPassword, 1, 0, 1, 3);
    // Digits 1–9 fill rows 2–4 as a keypad: 1 at (2,0), 5 at (3,1), 9 at (4,2). 0 sits in row 5
    // between Reset and Enter.
    for (int digit = 0; digit <= 9; ++digit) {
        auto *button = new QPushButton(QString::number(digit), pnlLogin);
        button->setObjectName(QStringLiteral("btn%1").arg(digit));
        button->setMinimumSize(60, 45);
        // Clicking a digit leaves the focus in the password field, so typing and Enter keep
        // working.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, ui::guard([this, button] { ClickBtn(button); }));
        digitButtons[std::size_t(digit)] = button;
        if (digit == 0)
            grid->addWidget(button, 5, 1);
        else
            grid->addWidget(button, 2 + (digit - 1) / 3, (digit - 1) % 3);
    }
    btnCancel = new QPushButton(QStringLiteral("Сброс"), pnlLogin);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnEnter = new QPushButton(QStringLiteral("Ввести"), pnlLogin);
    btnEnter->setObjectName(QStringLiteral("btnEnter"));
    sBitBtn3 = new QPushButton(QStringLiteral("Выход"), pnlLogin);
    sBitBtn3->setObjectName(QStringLiteral("sBitBtn3"));
    grid->addWidget(btnCancel, 5, 0);
    grid->addWidget(btnEnter, 5, 2);
    grid->addWidget(sBitBtn3, 6, 0, 1, 3);
    // The login panel is only a child of the Enter panel, not in its layout. Its size is fixed
    // here, and pnlEnterResize centres it by hand.
    pnlLogin->adjustSize();

    connect(btnEnter, &QPushButton::clicked, this, ui::guard([this] { btnEnterClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, ui::guard([this] { btnCancelClick(); }));
    connect(sBitBtn3, &QPushButton::clicked, this, ui::guard([this] { sBitBtn3Click(); }));
}

void TfrmMain::buildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(bar);
    for (int i = 0; i < 3; ++i) {
        statusPanels_[std::size_t(i)] = new ui::ElidedLabel(bar); // a long text shown with "…", whole in the tooltip
        statusPanels_[std::size_t(i)]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    }
    // The status text takes most of the room, the progress bar the rest and the
    // user's name what it needs: a message with a folder's path is read whole.
    statusPanels_[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The progress bar fills panel 1 through a margin-free layout. The bar starts empty on a 0–100
    // range.
    statusPanels_[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ProgressBar = new QProgressBar(statusPanels_[1]);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    auto *inPanel = new QVBoxLayout(statusPanels_[1]);
    inPanel->setContentsMargins(0, 0, 0, 0);
    inPanel->addWidget(ProgressBar);
    bar->addWidget(statusPanels_[0], 4);
    bar->addWidget(statusPanels_[1], 1);
    bar->addWidget(statusPanels_[2]);
}

// Panels are 0 (status text), 1 (progress) and 2 (user name). The index is not checked.
QString TfrmMain::statusPanelText(int panel) const { return statusPanels_[std::size_t(panel)]->text(); }

void TfrmMain::setStatusPanelText(int panel, const QString &text)
{
    statusPanels_[std::size_t(panel)]->setText(text);
    statusPanels_[std::size_t(panel)]->setToolTip(text); // whole, should the window be narrow
}

QWidget *TfrmMain::page(Tab tab) const { return pages_[std::size_t(tab)]; }

QWidget *TfrmMain::panel(Tab tab) const { return panels_[std::size_t(tab)]; }

// Valid only because tab indexes equal the enum's values.
bool TfrmMain::isTabVisible(Tab tab) const { return sPageControl1->isTabVisible(int(tab)); }

Tab TfrmMain::activeTab() const { return Tab(sPageControl1->currentIndex()); }

// The screen is hidden before and after it moves into its panel. It stays off until openWorkTab
// shows it and calls FormShow.
void TfrmMain::setWorkForm(Tab tab, TWorkForm *form)
{
    forms_[std::size_t(tab)] = form;
    form->hide();
    form->setParent(panel(tab));
    panel(tab)->layout()->addWidget(form);
    form->hide();
}

// The window starts locked to the login page, with Enter disabled, while it connects. created_ and
// the Enter button open only after a successful start.
void TfrmMain::FormCreate()
{
    ComputerName = application_.computerName();
    showLoginOnly();
    lblCaption->setText(QStringLiteral("Идет подключенее к БД"));
    btnEnter->setEnabled(false);
    connectApplication();
    // After a failed start (its error shown) nobody logs in.
    if (!application_.started())
        return;
    // A null sender marks a change made by code, so no logout runs.
    sPageControl1Change(nullptr);
    lblCaption->setText(QStringLiteral("Введите пароль"));
    btnEnter->setEnabled(true);
    created_ = true;
    // Opens the settings tab on its connection page. Nobody can log in until the settings are
    // found.
    if (application_.connectionSettingsNeeded())
        askForConnectionSettings();
}

// Null while the application has no model.
stock::RecountJob *TfrmMain::recountJob() const { return model() ? model()->services().recount : nullptr; }

void TfrmMain::connectApplication()
{
    using desk::DeskApplication;
    // Replaces any progress callback the recount has with one on this window's bar.
    if (stock::RecountJob *recount = recountJob())
        recount->setProgress([this](int position, int count) {
            // The end's (0, 0) empties the bar; an empty range would show it busy.
            ProgressBar->setMaximum(std::max(count, 1));
            ProgressBar->setValue(position);
            repaint();
        });
    connect(&application_, &DeskApplication::statusText, this, [this](const QString &text) { setStatusPanelText(0, text); });
    connect(&application_, &DeskApplication::heldCountChanged, this, &TfrmMain::showHeldCount);
    connect(&application_, &DeskApplication::connectionSettingsFound, this, &TfrmMain::connectionSettingsFound);
    // Creates the settings form on first use if needed, then shows the versions again.
    connect(&application_, &DeskApplication::settingsReloading, this, [this] { settingsForm()->showVersions(); });
    connect(&application_, &DeskApplication::loginSettingsLoaded, this, [this] {
        // Each recovery runs only when its screen exists and is of that type.
        if (auto *receipt = dynamic_cast<TfrmCheck *>(workForm(Tab::Check)))
            receipt->recoverReceipts();
        if (auto *docs = dynamic_cast<TfrmDocs *>(workForm(Tab::Docs)))
            docs->recoverReturns();
    });
    connect(&application_, &DeskApplication::userLoggedIn, this, [this] {
        // The user's name goes to panel 2, and the tabs follow that user's rights.
        setStatusPanelText(2, model()->currentUser().name);
        applyRightsToTabs();
    });
}

TmdData *TfrmMain::data() const { return application_.data(); }

desk::DeskModel *TfrmMain::model() const { return application_.model(); }

SettingsStore *TfrmMain::settingsStore() const { return application_.store(); }

TfrmConfig *TfrmMain::settingsForm()
{
    // Created once, on first use. While there is no model the result is null.
    if (frmConfig || !model())
        return frmConfig;
    // Made in its tab: moved there later it would restyle every control again.
    frmConfig = new TfrmConfig(*model(), panel(Tab::Config));
    TmdData *data = application_.data();
    // The version tag query is read through the data module each time it is used.
    frmConfig->setDataSources({[data] { return data->SQLGetDBVersionTag; }, application_.payTypeNames()});
    frmConfig->onUpdateInstalled = [this] {
        // Set before close() so closeEvent skips the printed-receipt question during an update.
        leavingConfirmed_ = true;
        close();
        QCoreApplication::exit(0);
    };
    // An update is refused during a long task, or while the user keeps a printed receipt.
    frmConfig->confirmUpdate = [this] { return !longTaskRunning() && confirmLeavingPrintedReceipt(); };
    frmConfig->attachDatabase(data->DB);
    frmConfig->onBackupNow = [this] { backupNow(backup::prefixSettingsButton(ui::clock().now().time())); };
    // Uses the global editor and settings form. It does nothing while the pay-type editor has not
    // been created, and opens read-only for a user who cannot edit settings.
    frmConfig->onEditPayTypes = [] {
        if (!frmOsnov)
            return;
        frmOsnov->setReadOnly(!frmConfig->canEdit());
        ui::runModal(*frmOsnov);
    };
    frmConfig->onLoadMnn = desk::mnnLoad(*this);
    // A form created before the model loads gets its versions later, from settingsReloading.
    if (model()->loaded())
        frmConfig->showVersions();
    panel(Tab::Config)->layout()->addWidget(frmConfig);
    frmConfig->show();
    return frmConfig;
}

void TfrmMain::askForConnectionSettings()
{
    // While set, sPageControl1Change does nothing and showEvent opens the connection page.
    connectionSettingsLost_ = true;
    // The data module showed why it has no database; lost settings are told here.
    const bool lost = application_.connectionSettingsMissing();
    if (lost)
        ui::showUnderTitle(TmdData::ConnectionSettingsMissingText, ui::Icon::Warning);
    TfrmConfig *form = settingsForm();
    // Once the settings are saved, the login tab returns without running the tab handler, and the
    // password takes the keys.
    form->onConnectionSettingsSaved = [this] {
        const QSignalBlocker blocker(sPageControl1);
        sPageControl1->setCurrentIndex(int(Tab::Enter));
        edtPassword->setFocus();
    };
    form->offerConnectionSettings(lost);
    showConnectionSettings();
}

void TfrmMain::showConnectionSettings()
{
    {
        // Blocked so the tab handler does not run. Only the Config tab is made visible for the
        // connection fields.
        const QSignalBlocker blocker(sPageControl1);
        sPageControl1->setTabVisible(int(Tab::Config), true);
        sPageControl1->setCurrentIndex(int(Tab::Config));
    }
    settingsForm()->showConnectionPage();
}

void TfrmMain::connectionSettingsFound()
{
    // Clears the lost state and the saved callback, then locks the window to the login page again.
    connectionSettingsLost_ = false;
    TfrmConfig *form = settingsForm();
    form->onConnectionSettingsSaved = {};
    form->endConnectionSettingsOffer();
    showLoginOnly();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (connectionSettingsLost_)
        settingsForm()->showConnectionPage();
    else
        edtPassword->setFocus();
    // The window is maximized at every show.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::pnlEnterResize()
{
    QWidget *pnlEnter = panel(Tab::Enter);
    // Centres the login panel. For a 800x600 panel and a 200x300 login, it moves to (300,150).
    pnlLogin->move((pnlEnter->width() - pnlLogin->width()) / 2, (pnlEnter->height() - pnlLogin->height()) / 2);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the whole application, so this filter sees other windows' events too. Only
    // widgets of this window are acted on, so dialogs keep their input.
    const bool ownWidget = watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this;
    // While a long task runs the window takes no input: no click, key or hot key
    // can start a logout, an exit, a tab change or a payment under it.
    if (ownWidget && isUserInput(event->type()) && longTaskRunning())
        return true;
    if (event->type() == QEvent::KeyPress && ownWidget) {
        // The handled flag is reset at each key press. FormKeyDown sets it when a bound hot key
        // takes the key.
        if (desk::DeskModel *deskModel = model())
            deskModel->hotKeys().setKeyHandled(false);
        bool taken = false;
        ui::guarded([&] { taken = FormKeyDown(static_cast<QKeyEvent *>(event)); });
        if (taken)
            return true;
    }
    // Tabs shown, hidden or resized move the tab rects, so the strip is realigned. The event still
    // goes on to the checks below.
    if (watched == sPageControl1->tabBar() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        alignShortKeyStrip();
    }
    if (watched == panel(Tab::Enter) && event->type() == QEvent::Resize) {
        pnlEnterResize();
    } else if (watched == edtPassword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return or Enter in the password field presses Enter. Escape resets the field.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnEnter->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            btnCancel->click();
            edtPassword->clear();
            return true;
        }
    } else if (watched == sPageControl1->tabBar() && event->type() == QEvent::MouseButtonPress) {
        // A click on another tab asks first. A refused change swallows the press, so the current
        // tab stays.
        const int target = sPageControl1->tabBar()->tabAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        bool allowed = true;
        if (target >= 0 && target != sPageControl1->currentIndex())
            ui::guarded([&] { allowed = sPageControl1Changing(); });
        if (!allowed)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Appends the button's digit to the password.
void TfrmMain::ClickBtn(QPushButton *digit) { edtPassword->setText(edtPassword->text() + digit->text()); }

void TfrmMain::btnCancelClick()
{
    edtPassword->clear();
    edtPassword->setFocus();
}

void TfrmMain::sBitBtn3Click() { close(); }

// The state is application-wide, not only this window's.
bool TfrmMain::longTaskRunning() { return desk::DeskApplication::longTaskRunning(); }

bool TfrmMain::confirmLeavingPrintedReceipt()
{
    const auto *receipt = dynamic_cast<const TfrmCheck *>(workForm(Tab::Check));
    // With no receipt screen, or nothing printed on it, leaving is allowed without a question.
    if (!receipt || !receipt->printedReceipt().hasEntry())
        return true;
    // The default answer is No. A No shows the receipt tab, if visible, and refuses leaving.
    const auto answer = ui::showMessage(QStringLiteral("Вопрос"), receipt::printedReceiptLogoutText(receipt->printedReceipt().entry()->checkId),
                                        ui::Icon::Question, ui::buttons::YesNo, ui::Button::No);
    if (answer == ui::Button::Yes)
        return true;
    if (isTabVisible(Tab::Check))
        switchToTab(Tab::Check);
    return false;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    bool allowed = false;
    ui::guarded([&] {
        // A close is refused during a long task, or when the user keeps a printed receipt. An
        // installed update has already confirmed. If the body throws, allowed stays false and the
        // close is ignored.
        if (longTaskRunning() || (!leavingConfirmed_ && !confirmLeavingPrintedReceipt()))
            return;
        // The screens store their grid layouts as at logout; the connection closes
        // with the program.
        hideWorkScreens();
        allowed = true;
    });
    if (!allowed) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfrmMain::sBitBtn1Click()
{
    // Does nothing until the settings form exists.
    if (frmConfig)
        frmConfig->requestUpdate();
}

void TfrmMain::btnEnterClick()
{
    // Before a successful start, or during a long task, Enter does nothing.
    if (!created_ || longTaskRunning())
        return;
    switch (application_.logIn(edtPassword->text())) {
    case desk::DeskApplication::Login::NoConnection:
        // The typed password stays; without a database the connection fields come back.
        if (connectionSettingsLost_)
            showConnectionSettings();
        return;
    // A refused password is cleared for the next try.
    case desk::DeskApplication::Login::Refused: edtPassword->clear(); return;
    case desk::DeskApplication::Login::LoggedIn: showLoggedIn(); return;
    }
}

void TfrmMain::showLoggedIn()
{
    // The hook runs first, then every visible screen is prepared before the first one opens.
    if (hooks_.afterSnapshotFill)
        hooks_.afterSnapshotFill();
    prepareVisibleWorkForms();
    settingsForm()->openDatasets();
    edtPassword->clear();
    // The strip is built after applyRightsToTabs has set the visible tabs, so its cells match
    // them.
    rebuildShortKeyStrip();
    // Opens the first visible tab after Enter as a user change. Otch is always visible, so one is
    // found. A user with only EN_RASHOD_VIEW lands on Kartoteka.
    for (int index = int(Tab::Enter) + 1; index < tabs::kTabCount; ++index) {
        if (sPageControl1->isTabVisible(index)) {
            switchToTab(Tab(index), TabSwitch::User);
            break;
        }
    }
}

void TfrmMain::applyRightsToTabs()
{
    const QSignalBlocker blocker(sPageControl1);
    // Blocked so hiding or showing the current tab does not run the tab handler.
    const bool updateOffered = settingsForm()->updateOffered();
    const RightFlags rights = model()->currentUser().rights;
    for (const tabs::TabInfo &info : tabs::all()) {
        sPageControl1->setTabVisible(int(info.tab), tabs::visibleAtLogin(info.tab, rights, updateOffered));
    }
}

void TfrmMain::prepareVisibleWorkForms()
{
    // FormShow runs on every visible screen in this list, not only the one that opens next.
    for (const Tab tab : {Tab::Check, Tab::Naklad, Tab::Assortiment, Tab::Kartoteka, Tab::Reservation, Tab::Docs, Tab::Inventarization}) {
        if (TWorkForm *form = workForm(tab); form && isTabVisible(tab))
            form->FormShow();
    }
}

void TfrmMain::showLoginOnly()
{
    const QSignalBlocker blocker(sPageControl1);
    // Enter is made current before the other tabs are hidden. The signal is blocked, so no logout
    // runs here.
    sPageControl1->setCurrentIndex(int(Tab::Enter));
    for (int index = int(Tab::Enter) + 1; index < tabs::kTabCount; ++index)
        sPageControl1->setTabVisible(index, false);
}

// TabSwitch::User passes the tab widget as sender, so the change is handled like a click. Other
// kinds pass none.
void TfrmMain::switchToTab(Tab tab, TabSwitch how)
{
    // A user's change during a long task is undone by the tab change itself.
    if (how == TabSwitch::Reset && longTaskRunning())
        return;
    {
        const QSignalBlocker blocker(sPageControl1);
        sPageControl1->setCurrentIndex(int(tab));
    }
    sPageControl1Change(how == TabSwitch::User ? sPageControl1 : nullptr);
}

void TfrmMain::sPageControl1Change(QObject *sender)
{
    // A non-null sender means a user's change, from the signal or from a User switch.
    if (sender && longTaskRunning()) {
        // A change that slipped in during a long task is undone.
        const QSignalBlocker blocker(sPageControl1);
        sPageControl1->setCurrentIndex(int(shownTab_));
        return;
    }
    // Nobody is logged in while the connection settings are lost: only the login
    // and the connection fields are on offer.
    if (connectionSettingsLost_)
        return;
    {
        const QSignalBlocker blocker(sPageControl1);
        // The invoice tab is visible only while it is the active one. For example, moving from
        // Naklad to Check hides it.
        sPageControl1->setTabVisible(int(Tab::Naklad), activeTab() == Tab::Naklad);
    }
    if (activeTab() == Tab::Enter) {
        // Only a user's move to Enter logs out, and a hook may veto it by going back to Check. A
        // move to Enter by code only hides the screens.
        if (sender && hooks_.confirmLogout && !hooks_.confirmLogout()) {
            switchToTab(Tab::Check);
            return;
        }
        clearShortKeyStrip();
        hideWorkScreens();
        showLoginOnly();
        if (sender)
            logout();
        setStatusPanelText(2, QString());
        return;
    }
    const Tab target = activeTab();
    // Re-selecting the shown tab does not reopen its screen, but the after-tab hook still runs.
    if (target != shownTab_) {
        leaveShownTab();
        openWorkTab(target);
    }
    if (hooks_.afterTabOpened)
        hooks_.afterTabOpened(target);
}

void TfrmMain::leaveShownTab()
{
    // shownTab_ reads Enter from here on, until openWorkTab records the next screen.
    const Tab left = std::exchange(shownTab_, Tab::Enter);
    if (TWorkForm *form = workForm(left)) {
        form->FormHide();
        form->hide();
    }
}

void TfrmMain::hideWorkScreens()
{
    // The shown screen is hidden by leaveShownTab and skipped below, so it gets no second
    // FormHide.
    const Tab left = shownTab_;
    leaveShownTab();
    for (const Tab tab : {Tab::Check, Tab::Naklad, Tab::Assortiment, Tab::Kartoteka, Tab::Reservation, Tab::Docs, Tab::Inventarization, Tab::Otch}) {
        // Visible screens other than the shown one are hidden too, matching
        // prepareVisibleWorkForms' FormShow on all of them.
        if (TWorkForm *form = workForm(tab); form && tab != left && isTabVisible(tab)) {
            form->FormHide();
            form->hide();
        }
    }
}

void TfrmMain::connectionLost()
{
    // Failures while handling a lost connection may report it again. The flag makes those calls
    // return, and the scope guard clears it on any exit.
    if (losingConnection_)
        return;
    losingConnection_ = true;
    const auto done = qScopeGuard([this] { losingConnection_ = false; });
    {
        // The screens' own failures as they hide without the connection are not told:
        // the one message comes once nothing runs that could fail while it is open.
        const ui::QuietMessages told;
        clearShortKeyStrip();
        for (const Tab tab : {Tab::Check, Tab::Naklad, Tab::Assortiment, Tab::Kartoteka, Tab::Reservation, Tab::Docs, Tab::Inventarization, Tab::Otch}) {
            // Only screens still on display are hidden, and their FormHide failures are dropped.
            if (TWorkForm *form = workForm(tab); form && form->isVisible()) {
                try {
                    form->FormHide(); // its writes fail without the connection
                } catch (...) {}
                form->hide();
            }
        }
        // Set directly, because leaveShownTab would call FormHide on the screen again.
        shownTab_ = Tab::Enter;
        showLoginOnly();
        try {
            logout();
        } catch (...) {
            data()->closeDB();
        }
        setStatusPanelText(2, QString());
    }
    ui::showMessage(QStringLiteral("Ошибка"), QStringLiteral("Потеряна связь с базой данных. Войдите в программу снова."), ui::Icon::Warning);
    // The password takes the keys once the handler that lost the connection has
    // ended (it may still move the focus of the screen it ran on).
    QTimer::singleShot(0, this, [this] {
        if (activeTab() == Tab::Enter) {
            edtPassword->setFocus();
            edtPassword->selectAll();
        }
    });
}

void TfrmMain::logout()
{
    // The hook runs while the connection is still open.
    if (hooks_.beforeLogout)
        hooks_.beforeLogout();
    // Nothing of a screen runs on its own without a user and a connection.
    for (TWorkForm *form : forms_) {
        // Each screen's timers are stopped, including nested ones, so nothing of a screen fires
        // without a user.
        for (QTimer *timer : form ? form->findChildren<QTimer *>() : QList<QTimer *>())
            timer->stop();
    }
    if (model())
        model()->importTimer().stop();
    // The settings form's datasets close before the database they use.
    if (frmConfig)
        frmConfig->closeDatasets();
    data()->closeDB();
    edtPassword->setFocus();
    edtPassword->selectAll();
}

void TfrmMain::openWorkTab(Tab tab)
{
    // Recorded even for a tab with no work form. Such a tab shows nothing here.
    shownTab_ = tab;
    TWorkForm *form = workForm(tab);
    if (!form)
        return;
    form->show();
    form->FormShow();
}

bool TfrmMain::sPageControl1Changing()
{
    if (longTaskRunning())
        return false;
    // Only leaving the invoice asks. Any other tab changes freely unless a long task runs.
    if (activeTab() != Tab::Naklad)
        return true;
    std::unique_ptr<TfrmNakladQuestion> ownQuestion;
    // Uses the shared invoice question dialog, or a temporary one owned for this call.
    if (!frmNakladQuestion)
        ownQuestion = std::make_unique<TfrmNakladQuestion>(this);
    const int answer = ui::runModal(frmNakladQuestion ? *frmNakladQuestion : *ownQuestion);
    if (hooks_.invoiceQuestionAnswered)
        hooks_.invoiceQuestionAnswered(answer);
    if (TWorkForm *invoice = workForm(Tab::Naklad))
        invoice->repaint();
    // The window and invoice are redrawn and pending events run, so the area under the closed
    // dialog is painted before the tab changes.
    repaint();
    processPendingEvents();
    // Only a save or a reserve lets the tab change. Any other answer keeps the invoice.
    return answer == TfrmNakladQuestion::kSave || answer == TfrmNakladQuestion::kReserve;
}

void TfrmMain::clearShortKeyStrip()
{
    while (tcShortKeys->count() > 0)
        tcShortKeys->removeTab(0);
}

void TfrmMain::rebuildShortKeyStrip()
{
    clearShortKeyStrip();
    // Adds one cell per visible tab, in tab order, so cells line up with tabs. Enter, and tabs
    // without a mode, get an empty cell.
    for (const tabs::TabInfo &info : tabs::all()) {
        if (!isTabVisible(info.tab))
            continue;
        QString keyName;
        const QString action = info.tab == Tab::Enter ? QString() : modeActionOf(info.caption);
        if (!action.isEmpty()) {
            // Looks up the key bound to the tab's mode action, then closes the query for the next
            // one.
            data()->SQLGetShortKey.setParam(QStringLiteral("NAME_ACTION"), action);
            keyName = data()->SQLGetShortKey.executeScalar().toString();
            data()->SQLGetShortKey.close();
        }
        tcShortKeys->addTab(keyName.trimmed());
    }
    alignShortKeyStrip();
}

void TfrmMain::alignShortKeyStrip()
{
    const QTabBar *tabBar = sPageControl1->tabBar();
    QList<int> widths;
    // -1 until the first visible tab is found. With no visible tab, the margin below stays 0.
    int left = -1;
    for (int index = 0; index < sPageControl1->count(); ++index) {
        if (!isTabVisible(Tab(index)))
            continue;
        const QRect rect = tabBar->tabRect(index);
        // The first visible tab's left edge, in the central widget's coordinates, because the
        // strip row sits there. A tab at x=2 with widths 100 and 120 gives a margin of 2 and cells
        // of 100 and 120.
        if (left < 0)
            left = tabBar->mapTo(centralWidget(), rect.topLeft()).x();
        widths << rect.width();
    }
    static_cast<TShortKeyStrip *>(tcShortKeys)->setCellWidths(widths);
    stripRow_->layout()->setContentsMargins(std::max(0, left), 0, 0, 0);
}

desk::DeskServices &TfrmMain::services() { return model()->services(); }

bool TfrmMain::FormKeyDown(QKeyEvent *event)
{
    desk::DeskModel *deskModel = model();
    // Modifier-only presses, a zero code and unbound keys go on to the focused widget.
    if (!deskModel || hotkeys::isModifierKey(event->key()))
        return false;
    const int code = hotkeys::shortKeyCode(*event);
    if (code == 0)
        return false;
    const QString action = deskModel->hotKeys().actionOf(code);
    if (action.isEmpty())
        return false;
    // A bound key is taken even during a long task, but its action does not run.
    deskModel->hotKeys().setKeyHandled(true);
    if (!longTaskRunning())
        performAction(action);
    return true;
}

void TfrmMain::performAction(const QString &action) { actions_.run(action); }

hotkeys::ScreenActions TfrmMain::screenActions(Tab tab)
{
    hotkeys::ScreenTab place;
    // The screen's actions follow its tab. Active means current and visible, and open switches to
    // it.
    place.visible = [this, tab] { return isTabVisible(tab); };
    place.active = [this, tab] { return activeTab() == tab && isTabVisible(tab); };
    place.open = [this, tab] { switchToTab(tab); };
    return hotkeys::ScreenActions(actions_, std::move(place));
}

void TfrmMain::bindOwnActions()
{
    // These names must match the hot-key table's action names and those modeActionOf builds. Each
    // binding pairs an enabled check with the step it runs.
    static const std::pair<const char16_t *, Tab> modes[] = {
        {u"Режим \"Чек\"", Tab::Check},
        {u"Режим \"Остатки\"", Tab::Assortiment},
        {u"Режим \"Товары\"", Tab::Kartoteka},
        {u"Режим \"Резерв\"", Tab::Reservation},
        {u"Режим \"Документы\"", Tab::Docs},
        {u"Режим \"Дефектура\"", Tab::Defectura},
        {u"Режим \"Инвентаризация\"", Tab::Inventarization},
        {u"Режим \"Настройки\"", Tab::Config},
    };
    for (const auto &[name, tab] : modes)
        actions_.bind(QString::fromUtf16(name), {[this, tab = tab] { return isTabVisible(tab); }, [this, tab = tab] { switchToTab(tab); }});
    actions_.bind(QStringLiteral("Завершить работу"), {{}, [this] { close(); }});
    // Available only while the model's import timer is enabled.
    actions_.bind(QStringLiteral("Импорт данных немедленно"),
                  {[this] { return model() && model()->importTimer().isEnabled(); }, [this] { model()->services().importNow(); }});
    // The system's list names it; it does nothing.
    actions_.bind(QStringLiteral("Экспорт данных немедленно"), {{}, [] {}});
}

void TfrmMain::backupNow(const QString &prefix)
{
    // The database attached, whatever file the settings name now.
    const fb::ConnectOptions &attached = data()->DB.options();
    // The client library comes from the current settings, and the rest from the attached
    // connection.
    ConnectionParams connection{attached.database, attached.user, attached.password, attached.charset, model()->settings().dbClientLibrary};
    // The backup reports its progress on the status bar's progress bar and its text in panel 0.
    WidgetBackupView view(this, ProgressBar, [this](const QString &text) { setStatusPanelText(0, text); });
    BackupDatabase(prefix, connection, view);
}

// Runs every 30 s while TimerObmen runs.
void TfrmMain::TimerObmenTimer() { application_.runExchangeTimer(); }

void TfrmMain::showHeldCount(int count)
{
    // The reservation tab carries a badge only while receipts are held. A count of 0 removes it.
    sPageControl1->setTabIcon(int(Tab::Reservation), count > 0 ? heldCountPicture(count) : QIcon());
    sPageControl1->tabBar()->setTabData(int(Tab::Reservation), heldreceipts::heldCountPicture(count));
}
