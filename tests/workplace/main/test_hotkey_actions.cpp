// Every hot-key action by its name, through the real main window and real key
// events; the keys are stored as the key-capture dialog stores them.
#include "tests/workplace/main/DeskStart.h"

#include "workplace/main/DeskScreens.h"
#include "workplace/stock/UFormAssortiment.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"
#include "workplace/hotkeys/USelectHotKeys.h"
#include "workplace/hotkeys/HotKeyEdit.h"
#include "platform/db/Dataset.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using tabs::Tab;

// xkb keycodes (evdev + 8) of the keys used with letters.
constexpr quint32 kScanD = 40, kScanE = 26, kScanH = 43, kScanI = 31, kScanO = 32, kScanX = 53;

// One physical key press as the keyboard reports it.
struct Key
{
    // Qt key code as the keyboard reports it. For letters this is the Latin key, whatever the
    // layout's text.
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // Zero means the keyboard reported no key position.
    quint32 scanCode = 0;
};

// Function keys carry no text and no position.
Key plain(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return {key, modifiers, {}, 0}; }
Key letter(char latin, quint32 scan, Qt::KeyboardModifiers modifiers)
{
    // Maps the letter to its Qt key by offset from 'A': 'O' gives Qt::Key_A + 14, which is
    // Qt::Key_O. The text is lower case, as the letter types without Shift.
    return {Qt::Key_A + (latin - 'A'), modifiers, QString(QChar::fromLatin1(latin)).toLower(), scan};
}

// The code and name the key-capture dialog gives for a key.
std::pair<int, QString> captured(const Key &key)
{
    // The real capture dialog is used, so the stored code and name match what a cashier would save
    // through the settings form.
    TfrmSelectHotKeys dialog;
    // Resets the dialog's code to 0, so the ASSERT_GT in SetUp shows whether the press was
    // captured.
    dialog.setKeyCode(0);
    QKeyEvent press(QEvent::KeyPress, key.qtKey, key.modifiers, key.scanCode, 0, 0, key.text);
    QCoreApplication::sendEvent(dialog.HotKey1, &press);
    return {dialog.keyCode(), dialog.keyText()};
}

// Every action of the hot-key list with its own key.
const QList<std::pair<QString, Key>> &bindings()
{
    // Built once and shared by SetUp, keyOf and the case table. Every key in it is distinct.
    static const QList<std::pair<QString, Key>> all = {
        {QStringLiteral("Провести чек"), plain(Qt::Key_F12)},
        {QStringLiteral("Ввести наличность"), plain(Qt::Key_F5)},
        {QStringLiteral("Отчет об оплатах"), letter('O', kScanO, Qt::ControlModifier)},
        {QStringLiteral("Удалить все строки чека"), letter('D', kScanD, Qt::ControlModifier)},
        {QStringLiteral("Отложить чек"), letter('H', kScanH, Qt::ControlModifier)},
        {QStringLiteral("Расфасовать товар"), plain(Qt::Key_F9)},
        {QStringLiteral("Режим \"Чек\""), plain(Qt::Key_F1)},
        {QStringLiteral("Режим \"Остатки\""), plain(Qt::Key_F2)},
        {QStringLiteral("Режим \"Товары\""), plain(Qt::Key_F3)},
        {QStringLiteral("Режим \"Резерв\""), plain(Qt::Key_F4)},
        {QStringLiteral("Режим \"Документы\""), plain(Qt::Key_F6)},
        {QStringLiteral("Режим \"Дефектура\""), plain(Qt::Key_F7)},
        {QStringLiteral("Режим \"Инвентаризация\""), plain(Qt::Key_F8)},
        {QStringLiteral("Режим \"Настройки\""), plain(Qt::Key_F11)},
        {QStringLiteral("Завершить работу"), letter('X', kScanX, Qt::AltModifier)},
        {QStringLiteral("Импорт данных немедленно"), letter('I', kScanI, Qt::ControlModifier)},
        {QStringLiteral("Экспорт данных немедленно"), letter('E', kScanE, Qt::ControlModifier)},
    };
    return all;
}

Key keyOf(const QString &action)
{
    for (const auto &[name, key] : bindings()) {
        if (name == action)
            return key;
    }
    // An unknown action fails the test and gives an empty key: code 0, no modifiers, no text.
    ADD_FAILURE() << "no key for " << action.toStdString();
    return {};
}

// Re-exports protected members as public so the case lambdas, which get a HotKeyActions reference,
// can reach them.
class HotKeyActions : public DeskStart
{
public:
    using DeskStart::dialogs;
    using DeskStart::messages;
    using DeskStart::scalarOf;
    using DeskStart::window;

protected:
    void SetUp() override
    {
        DeskStart::SetUp();
        seedStockLine();
        execute("update TBL_PRIHOD_DOC_LINES set FASOVKA = 10 where ID = 9001");
        // Clearing the table first leaves only the bindings below, one row per action.
        execute("delete from TBL_SHORT_KEYS");
        for (const auto &[action, key] : bindings()) {
            const auto [code, name] = captured(key);
            ASSERT_GT(code, 0) << action.toStdString();
            execute(QStringLiteral("insert into TBL_SHORT_KEYS (NAME_ACTION, CODE_KEY, NAME_KEY) values ('%1', %2, '%3')")
                        .arg(QString(action).replace('\'', QStringLiteral("''")), QString::number(code), name));
        }
    }
    // The window is shown and made active before login so that a focus widget exists for press to
    // target.
    void startAndLogin(const QString &password)
    {
        start();
        screens = desk::createScreens(*window);
        ASSERT_NE(screens.check, nullptr);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        login(password);
    }

public:
    // The key goes to the focused control, as a keyboard sends it.
    void press(const Key &key)
    {
        // With nothing focused, the key goes to the main tab control.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window->sPageControl1;
        QKeyEvent down(QEvent::KeyPress, key.qtKey, key.modifiers, key.scanCode, 0, 0, key.text);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key.qtKey, key.modifiers, key.scanCode, 0, 0, key.text);
        // The focus is read again because the press may move it, for example to edtNal. The
        // release then goes where a real keyboard would send it.
        QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window->sPageControl1, &up);
    }
    // STATE_CHECK of the receipt: the cases expect 2 after holding it and 3 after paying it.
    int checkState(int id) { return scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(id)).toInt(); }
    int lineCount(int id) { return scalarOf(QStringLiteral("select count(*) from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toInt(); }
    // Read from the window, not from the tab bar's current index.
    Tab active() const { return window->activeTab(); }

    DeskScreens screens;
};

// What the window shows after a case's key.
struct Seen
{
    Tab tab;
    int receiptId; // the receipt the key was pressed on (0: none was open)
};

struct ActionCase
{
    const char *action;
    Tab from;                                                  // the tab active when the key is pressed
    bool receiptOpen;                                          // a receipt with one line of 1 pack is open
    std::function<void(HotKeyActions &, const Seen &)> script; // set-up before the key (may be empty)
    std::function<void(HotKeyActions &, const Seen &)> seen;
};

TEST_F(HotKeyActions, EachActionByItsKeyOnTheTabItNeeds)
{
    using R = Right;
    // Without the defects right the defects tab is absent, which the visible-tab list below pins
    // down.
    addUser(10, "Заведующая", "4711",
            rightsOf({R::EN_CHECK_VIEW, R::EN_CHECK_EDIT, R::EN_PRIHOD_VIEW, R::EN_RASHOD_VIEW, R::EN_CONFIG_VIEW, R::EN_CONFIG_EDIT, R::EN_INVENTAR_VIEW,
                      R::EN_INVENTAR_EDIT, R::EN_NAKLAD_VIEW, R::EN_NAKLAD_EDIT, R::WITH_KKM_PAY, R::WITHOUT_KKM_PAY}));
    startAndLogin("4711");
    ASSERT_EQ(active(), Tab::Check) << messages.texts().join("|").toStdString();
    ASSERT_EQ(visibleTabs(), (QStringList{"Выход", "Чек кассы", "Остатки", "Товары", "Резерв", "Документы", "Инвентаризация", "Отчеты", "Настройки"}));
    TfrmCheck *check = screens.check;
    desk::ImportTimer &importTimer = window->model()->importTimer();
    // Counts the import runs the keys ask for and the stock screen's Action1 triggers. The loop
    // below requires the second count to stay 0.
    QSignalSpy imports(&importTimer, &desk::ImportTimer::runAsked);
    QSignalSpy stockPortions(screens.assortiment->findChild<QAction *>(QStringLiteral("Action1")), &QAction::triggered);
    // Builds a check lambda that looks only at the active tab.
    const auto onTab = [](Tab tab) { return [tab](HotKeyActions &t, const Seen &) { EXPECT_EQ(t.active(), tab); }; };

    // The cases run in order against one window. Their receipt state is set per case by the loop,
    // while the import timer's enabled state carries over from one case to the next.
    const ActionCase cases[] = {
        // Tab changes, from a tab other than the target.
        {"Режим \"Остатки\"", Tab::Check, false, {}, onTab(Tab::Assortiment)},
        {"Режим \"Чек\"", Tab::Assortiment, false, {}, onTab(Tab::Check)},
        {"Режим \"Товары\"", Tab::Check, false, {}, onTab(Tab::Kartoteka)},
        {"Режим \"Резерв\"", Tab::Check, false, {}, onTab(Tab::Reservation)},
        {"Режим \"Документы\"", Tab::Check, false, {}, onTab(Tab::Docs)},
        {"Режим \"Инвентаризация\"", Tab::Check, false, {}, onTab(Tab::Inventarization)},
        {"Режим \"Настройки\"", Tab::Check, false, {}, onTab(Tab::Config)},
        // Leaving the invoice by a key asks nothing; its tab hides as it does.
        {"Режим \"Остатки\"",
         Tab::Naklad,
         false,
         {},
         [](HotKeyActions &t, const Seen &) {
             EXPECT_EQ(t.active(), Tab::Assortiment);
             EXPECT_TRUE(t.dialogs.dialogs.isEmpty());
             EXPECT_FALSE(t.window->isTabVisible(Tab::Naklad));
         }},
        // The defects tab is never visible: the key is taken, nothing changes.
        {"Режим \"Дефектура\"", Tab::Docs, false, {}, onTab(Tab::Docs)},
        {"Экспорт данных немедленно",
         Tab::Assortiment,
         true,
         {},
         [](HotKeyActions &t, const Seen &s) {
             EXPECT_EQ(t.active(), Tab::Assortiment);
             EXPECT_EQ(t.screens.check->Tag, s.receiptId);
             EXPECT_TRUE(t.dialogs.dialogs.isEmpty());
         }},
        // Receipt actions without an open receipt: swallowed, nothing happens.
        {"Провести чек", Tab::Assortiment, false, {}, onTab(Tab::Assortiment)},
        {"Ввести наличность", Tab::Docs, false, {}, onTab(Tab::Docs)},
        {"Отложить чек",
         Tab::Config,
         false,
         {},
         [](HotKeyActions &t, const Seen &) {
             EXPECT_EQ(t.active(), Tab::Config);
             EXPECT_EQ(t.scalarOf("select count(*) from TBL_CHECK where STATE_CHECK = 2").toInt(), 0);
         }},
        {"Расфасовать товар",
         Tab::Config,
         false,
         {},
         [](HotKeyActions &t, const Seen &) {
             EXPECT_EQ(t.active(), Tab::Config);
             EXPECT_TRUE(t.dialogs.dialogs.isEmpty());
         }},
        // With an open receipt, from another tab.
        {"Ввести наличность",
         Tab::Assortiment,
         true,
         {},
         [](HotKeyActions &t, const Seen &) {
             EXPECT_EQ(t.active(), Tab::Check);
             EXPECT_EQ(QApplication::focusWidget(), t.screens.check->edtNal);
         }},
        {"Расфасовать товар", Tab::Docs, true,
         [](HotKeyActions &t, const Seen &) { t.dialogs.accept([](QDialog &d) { d.findChild<QLineEdit *>(QStringLiteral("edtFasovka"))->setText("25"); }); },
         [](HotKeyActions &t, const Seen &s) {
             EXPECT_EQ(t.active(), Tab::Check);
             EXPECT_EQ(t.dialogs.dialogs, QStringList{QStringLiteral("frmSetFasovka")});
             EXPECT_DOUBLE_EQ(t.scalarOf(QStringLiteral("select QNT_SALE from TBL_CHECK_LINES where CHECK_ID = %1").arg(s.receiptId)).toDouble(), 2.5);
         }},
        // On the stock-count tab the key belongs to the count, not to the receipt.
        {"Расфасовать товар",
         Tab::Inventarization,
         true,
         {},
         [](HotKeyActions &t, const Seen &) {
             EXPECT_EQ(t.active(), Tab::Inventarization);
             EXPECT_TRUE(t.dialogs.dialogs.isEmpty());
         }},
        {"Отчет об оплатах",
         Tab::Docs,
         false,
         {},
         [](HotKeyActions &t, const Seen &) {
             EXPECT_EQ(t.active(), Tab::Check);
             EXPECT_EQ(t.dialogs.dialogs, QStringList{QStringLiteral("frmPaysSum")});
         }},
        {"Удалить все строки чека",
         Tab::Kartoteka,
         true,
         {},
         [](HotKeyActions &t, const Seen &s) {
             EXPECT_EQ(t.active(), Tab::Check);
             EXPECT_EQ(t.screens.check->Tag, 0);
             EXPECT_EQ(t.lineCount(s.receiptId), 0);
         }},
        {"Отложить чек",
         Tab::Reservation,
         true,
         {},
         [](HotKeyActions &t, const Seen &s) {
             EXPECT_EQ(t.active(), Tab::Check);
             EXPECT_EQ(t.screens.check->Tag, 0);
             EXPECT_EQ(t.checkState(s.receiptId), 2);
             EXPECT_EQ(t.lineCount(s.receiptId), 1);
         }},
        {"Провести чек", Tab::Assortiment, true, [](HotKeyActions &t, const Seen &) { t.screens.check->edtNal->setText(QStringLiteral("100")); },
         [](HotKeyActions &t, const Seen &s) {
             EXPECT_EQ(t.active(), Tab::Check);
             EXPECT_EQ(t.checkState(s.receiptId), 3) << t.messages.texts().join("|").toStdString();
         }},
        // The import button runs only while it is enabled.
        {"Импорт данных немедленно", Tab::Check, false, [](HotKeyActions &t, const Seen &) { t.window->model()->importTimer().setEnabled(false); },
         onTab(Tab::Check)},
        {"Импорт данных немедленно", Tab::Check, false, [](HotKeyActions &t, const Seen &) { t.window->model()->importTimer().setEnabled(true); },
         onTab(Tab::Check)},
    };

    int expectedImports = 0;
    for (const ActionCase &c : cases) {
        const QString action = QString::fromUtf8(c.action);
        SCOPED_TRACE(c.action);
        if (c.receiptOpen && check->Tag == 0)
            check->AddStockLine(9001, 1);
        if (!c.receiptOpen && check->Tag > 0)
            check->btnDelLinesCheck->click();
        ASSERT_EQ(check->Tag > 0, c.receiptOpen);
        window->switchToTab(c.from);
        ASSERT_EQ(active(), c.from);
        ASSERT_TRUE(window->isTabVisible(c.from));
        // Taken before the key, so the checks can find the receipt even after the key closes it.
        const Seen seen{c.from, check->Tag};
        dialogs.dialogs.clear();
        messages.shown.clear();
        if (c.script)
            c.script(*this, seen);
        // Read after the script, because a script may toggle the timer; a run is expected only
        // while it is enabled. The last two cases show this: disabled adds nothing, enabled adds
        // one.
        const bool importEnabled = importTimer.isEnabled();
        press(keyOf(action));
        // Every stored key must be taken, even when its action does nothing on this tab.
        EXPECT_TRUE(window->model()->hotKeys().keyHandled());
        c.seen(*this, seen);
        if (action == QStringLiteral("Импорт данных немедленно") && importEnabled)
            ++expectedImports;
        EXPECT_EQ(imports.size(), expectedImports);
        EXPECT_EQ(stockPortions.size(), 0);
    }

    // On the stock tab the portion key runs the stock screen's own action.
    window->switchToTab(Tab::Assortiment);
    press(keyOf(QStringLiteral("Расфасовать товар")));
    EXPECT_EQ(stockPortions.size(), 1);
    EXPECT_EQ(active(), Tab::Assortiment);

    // Alt+X closes the window.
    ASSERT_TRUE(window->isVisible());
    // Alt+X hides the main window.
    press(keyOf(QStringLiteral("Завершить работу")));
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_FALSE(window->isVisible());
}

// Russian layout: the keys under Latin letters give Cyrillic characters; the
// stored code is the key's, so the action still runs.
TEST_F(HotKeyActions, RussianLayoutKeysReachTheirActions)
{
    startAndLogin("1");
    // Enabled so that the import key below is expected to ask for exactly one run.
    QSignalSpy imports(&window->model()->importTimer(), &desk::ImportTimer::runAsked);
    window->model()->importTimer().setEnabled(true);
    struct RussianKey
    {
        const char *action;
        Key key;
    };
    // "ш" is on I, "щ" on O, "ч" on X; the offscreen keyboard reports no position
    // for the third, as remote sessions do.
    const RussianKey keys[] = {
        {"Импорт данных немедленно", {0x0428, Qt::ControlModifier, QStringLiteral("ш"), kScanI}},
        {"Отчет об оплатах", {0x0429, Qt::ControlModifier, QStringLiteral("щ"), 0}},
        {"Завершить работу", {0x0427, Qt::AltModifier, QStringLiteral("ч"), 0}},
    };
    // Each Cyrillic key must capture to the same code and name as its Latin key, with or without a
    // key position.
    for (const RussianKey &k : keys)
        EXPECT_EQ(captured(k.key), captured(keyOf(QString::fromUtf8(k.action)))) << k.action;

    press(keys[0].key);
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(imports.size(), 1);
    // The payments report is expected to move to the receipt tab from Документы.
    window->switchToTab(Tab::Docs);
    dialogs.dialogs.clear();
    press(keys[1].key);
    EXPECT_EQ(active(), Tab::Check);
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmPaysSum")});
    press(keys[2].key);
    EXPECT_FALSE(window->isVisible());
}

// Without the receipt tab the receipt's keys are taken and do nothing.
TEST_F(HotKeyActions, ReceiptKeysDoNothingWithoutTheReceiptTab)
{
    // A user with only the config rights sees no receipt tab.
    addUser(10, "Настройщик", "4711", rightsOf({Right::EN_CONFIG_VIEW, Right::EN_CONFIG_EDIT}));
    startAndLogin("4711");
    ASSERT_EQ(visibleTabs(), (QStringList{"Выход", "Отчеты", "Настройки"}));
    // The tab the user lands on after login. None of the keys below may move away from it.
    const Tab landing = active();
    for (const char *action : {"Провести чек", "Ввести наличность", "Отчет об оплатах", "Удалить все строки чека", "Отложить чек", "Расфасовать товар",
                               "Режим \"Чек\"", "Режим \"Остатки\"", "Режим \"Резерв\""}) {
        SCOPED_TRACE(action);
        press(keyOf(QString::fromUtf8(action)));
        EXPECT_TRUE(window->model()->hotKeys().keyHandled());
        EXPECT_EQ(active(), landing);
        EXPECT_TRUE(dialogs.dialogs.isEmpty());
    }
    press(keyOf(QStringLiteral("Режим \"Настройки\"")));
    EXPECT_EQ(active(), Tab::Config);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
}

// A key captured in the settings form works at once, before the form is saved.
TEST_F(HotKeyActions, KeyChangedInTheSettingsFormWorksAtOnce)
{
    startAndLogin("1");
    const QString stock = QStringLiteral("Режим \"Остатки\"");
    // The row is found in the grid's dataset, then mapped to the view row, because the grid's
    // order may differ from the dataset's.
    const int row = frmConfig->SQLHotKeys()->find(QStringLiteral("NAME_ACTION"), stock);
    frmConfig->DBGridEh3->setCurrentRow(frmConfig->DBGridEh3->gridModel()->rowOfSourceRow(row));
    // Queued before the dialog opens. The callback presses F10 in the capture edit and accepts the
    // dialog.
    dialogs.accept([](QDialog &dialog) { QTest::keyClick(dialog.findChild<THotKeyEdit *>(QStringLiteral("HotKey1")), Qt::Key_F10); });
    frmConfig->DBGridEh3Columns1EditButtons0Click();
    ASSERT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmSelectHotKeys")});
    window->switchToTab(Tab::Check);
    press(plain(Qt::Key_F2));
    // Once captured, the old key is no longer stored for any action, so it is left unhandled.
    EXPECT_FALSE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(active(), Tab::Check);
    press(plain(Qt::Key_F10));
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(active(), Tab::Assortiment);
}

// "Очистить чек", "Кассовые отчеты" and "Печать товарного чека" only name the
// hints under their buttons; their keys are taken and run nothing.
TEST_F(HotKeyActions, HintOnlyNamesShowTheirKeysAndRunNothing)
{
    // These names are added on top of SetUp's bindings, with keys not used by any other action.
    const std::pair<const char *, Key> hintOnly[] = {
        {"Очистить чек", letter('L', 46, Qt::ControlModifier)},
        {"Кассовые отчеты", letter('K', 45, Qt::ControlModifier)},
        {"Печать товарного чека", letter('P', 33, Qt::ControlModifier)},
    };
    for (const auto &[action, key] : hintOnly) {
        const auto [code, name] = captured(key);
        execute(QStringLiteral("insert into TBL_SHORT_KEYS (NAME_ACTION, CODE_KEY, NAME_KEY) values ('%1', %2, '%3')")
                    .arg(QString::fromUtf8(action), QString::number(code), name));
    }
    startAndLogin("1");
    ASSERT_EQ(active(), Tab::Check) << messages.texts().join("|").toStdString();
    TfrmCheck *check = screens.check;
    // Each hint label shows the name stored for its key, whether the action runs or only names a
    // hint.
    EXPECT_EQ(check->lblDelLinesCheck->text(), QStringLiteral("Ctrl+L"));
    EXPECT_EQ(check->lblShortKeyXZOtch->text(), QStringLiteral("Ctrl+K"));
    EXPECT_EQ(check->lblPrintCheck->text(), QStringLiteral("Ctrl+P"));
    EXPECT_EQ(check->lblOtchAboutPays->text(), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(check->lblReserved->text(), QStringLiteral("Ctrl+H"));
    EXPECT_EQ(check->lblShorkKeyPay->text(), QStringLiteral("F12"));
    EXPECT_EQ(check->lblDevBtns->text(), QStringLiteral("F9"));
    EXPECT_EQ(check->lblNal->text(), QStringLiteral("Наличных (F5)"));

    check->AddStockLine(9001, 1);
    const int id = check->Tag;
    ASSERT_GT(id, 0);
    dialogs.dialogs.clear();
    for (const auto &[action, key] : hintOnly) {
        SCOPED_TRACE(action);
        press(key);
        EXPECT_TRUE(window->model()->hotKeys().keyHandled());
        // The receipt stays open with its one line, and no dialog opens.
        EXPECT_EQ(check->Tag, id);
        EXPECT_EQ(lineCount(id), 1);
        EXPECT_TRUE(dialogs.dialogs.isEmpty());
    }
}

// An action a screen binds for itself runs by its key while it may run; its key
// is taken either way.
TEST_F(HotKeyActions, BoundActionRunsByItsKeyWhileItMayRun)
{
    execute("insert into TBL_SHORT_KEYS (NAME_ACTION, CODE_KEY, NAME_KEY) values ('Действие экрана', 16458, 'Ctrl+J')");
    startAndLogin("1");
    bool allowed = false;
    int runs = 0;
    // The first function decides whether the action may run; the second runs it and is counted
    // here.
    window->actions().bind(QStringLiteral("Действие экрана"), {[&allowed] { return allowed; }, [&runs] { ++runs; }});
    const Key ctrlJ = letter('J', 44, Qt::ControlModifier);
    // The stored key is taken even while the action may not run.
    press(ctrlJ);
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(runs, 0);
    allowed = true;
    press(ctrlJ);
    EXPECT_EQ(runs, 1);
    // A key nobody stored stays a plain key.
    press(letter('Q', 24, Qt::ControlModifier));
    EXPECT_FALSE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(runs, 1);
}

// Two actions on one key: the one first by name acts.
TEST_F(HotKeyActions, OfTwoActionsOnOneKeyTheFirstByNameActs)
{
    // Документы now shares its key with Остатки. Документы sorts first by name, so its tab opens.
    execute("update TBL_SHORT_KEYS set CODE_KEY = 113, NAME_KEY = 'F2' where NAME_ACTION = 'Режим \"Документы\"'");
    startAndLogin("1");
    press(plain(Qt::Key_F2));
    EXPECT_EQ(active(), Tab::Docs);
}

}

#include "data/settings/SettingsStore.h"
#include "workplace/reserved/UFormReserved.h"

#include <QSplitter>
#include <QTabBar>

namespace {

// The held list's lines panel keeps the height the cashier dragged it to, across
// leaving the tab and a restart of the program.
class HeldListHeight : public HotKeyActions
{
protected:
    // The fixed window size keeps the panel heights below fixed: 250 when expanded, 330 after the
    // drag.
    TfrmReserved &openHeldList()
    {
        startAndLogin("1");
        window->resize(1024, 700);
        press(keyOf(QStringLiteral("Режим \"Резерв\"")));
        EXPECT_EQ(active(), Tab::Reservation);
        return *screens.reserved;
    }
    // Clicking the first tab of the lines panel expands it.
    static void expandByClick(TfrmReserved &list)
    {
        QTabBar *tab = list.sPageControl2->tabBar();
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->tabRect(0).center());
    }
};

TEST_F(HeldListHeight, DraggedHeightIsReadBackAfterARestart)
{
    TfrmReserved *list = &openHeldList();
    // A fresh list starts with its lines panel collapsed.
    ASSERT_TRUE(list->linesCollapsed());
    expandByClick(*list);
    ASSERT_FALSE(list->linesCollapsed());
    EXPECT_EQ(list->sPageControl2->height(), 250);

    // Drag the splitter 80 pixels up.
    QWidget *handle = list->sSplitter1->handle(1);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from - QPoint(0, 80));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from - QPoint(0, 80));
    const int dragged = list->sPageControl2->height();
    // Dragging the handle 80 pixels up grows the lower panel from 250 to 330.
    EXPECT_EQ(dragged, 330);
    // The splitter's Tag property mirrors the dragged height.
    EXPECT_EQ(list->sSplitter1->property("Tag").toInt(), dragged);

    // Leaving the tab stores it; the next showing starts collapsed with it.
    press(keyOf(QStringLiteral("Режим \"Чек\"")));
    ASSERT_EQ(active(), Tab::Check);
    // Destroying the window stands for closing the program; openHeldList then starts it again.
    window.reset();

    list = &openHeldList();
    // The height is stored under the Reserved_KASSA1 section.
    EXPECT_EQ(window->settingsStore()->GetParam(QStringLiteral("Reserved_KASSA1"), QStringLiteral("Высота списка товаров"), QString()),
              QString::number(dragged));
    // After a restart the panel is collapsed again, but the stored height is already in Tag.
    EXPECT_TRUE(list->linesCollapsed());
    EXPECT_EQ(list->sSplitter1->property("Tag").toInt(), dragged);
    expandByClick(*list);
    EXPECT_EQ(list->sPageControl2->height(), dragged);
}

}
