/*
 * Tests desk::FloatingSearchEdit, the box opened over a grid's current cell when typing starts.
 * openOver takes the view, the first typed text, a pointer slot, an owner and a callback for the
 * entered text. It fills the slot with the open box and clears the slot when the box ends. The box
 * emits closed once and is deleted on a later event-loop pass. The fixture shows a window holding
 * a 3×2 table view and a line edit, makes cell (1,1) current and opens the box in SetUp, so every
 * test starts with one box holding "4".
 */
#include "workplace/shared/FloatingSearchEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A grid with a current cell and a field beside it, and what the box told.
class FloatingSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setRowCount(3);
        model.setColumnCount(2);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view = new QTableView(&window));
        layout->addWidget(other = new QLineEdit(&window));
        view->setModel(&model);
        view->setCurrentIndex(model.index(1, 1));
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        // The window must be active before the box opens, since several tests check which widget
        // holds focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        open();
    }

    // The box as typing "4" into the grid opens it, held by the window as a screen
    // holds it.
    void open()
    {
        // The grid gets focus first, as it has when a keystroke there opens the box.
        view->setFocus();
        desk::FloatingSearchEdit::openOver(view, QStringLiteral("4"), slot, &window, [this](const QString &text) { entered << text; });
        // The slot becomes null as soon as the box ends, while the QPointer stays set until the
        // box is actually deleted. This lets the tests tell an ended box from a deleted one.
        edit = slot;
        // Counts closed emissions; each call of open connects the box it just opened.
        QObject::connect(edit, &desk::FloatingSearchEdit::closed, [this] { ++closed; });
    }

    QWidget window;
    QStandardItemModel model;
    QTableView *view = nullptr;
    QLineEdit *other = nullptr;
    desk::FloatingSearchEdit *slot = nullptr;
    QPointer<desk::FloatingSearchEdit> edit;
    QStringList entered;
    int closed = 0;
};

TEST_F(FloatingSearch, OpensOverTheCurrentCellWithTheTypedText)
{
    EXPECT_EQ(edit->parentWidget(), view->viewport());
    EXPECT_EQ(edit->objectName(), "FloatingEdit");
    EXPECT_EQ(edit->geometry(), view->visualRect(view->currentIndex()));
    EXPECT_EQ(edit->text(), "4");
    EXPECT_EQ(edit->cursorPosition(), 1);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->hasFocus());
}

// How the box ends: the text handed on only by Enter; the box closed once and
// deleted when the event loop comes round.
TEST_F(FloatingSearch, EndsOnEnterEscapeOrFocusLost)
{
    struct Case
    {
        const char *name;
        void (*end)(QWidget *edit, QWidget *other);
        QStringList entered;
    };
    // Enter hands on the opening "4" plus the typed "600", giving "4600". Escape and focus loss
    // hand on nothing.
    const Case cases[] = {
        {"Enter", [](QWidget *e, QWidget *) { QTest::keyClick(e, Qt::Key_Return); }, {"4600"}},
        {"KeypadEnter", [](QWidget *e, QWidget *) { QTest::keyClick(e, Qt::Key_Enter, Qt::KeypadModifier); }, {"4600"}},
        {"Escape", [](QWidget *e, QWidget *) { QTest::keyClick(e, Qt::Key_Escape); }, {}},
        {"FocusLost", [](QWidget *, QWidget *o) { o->setFocus(); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // From the second case on, the previous box has been deleted, so a new one is opened.
        if (!edit)
            open();
        entered.clear();
        closed = 0;
        QTest::keyClicks(edit, "600");
        c.end(edit, other);
        EXPECT_EQ(entered, c.entered);
        EXPECT_EQ(closed, 1);
        // The box has ended and left the slot, but it still exists hidden until the deferred
        // delete is processed below.
        EXPECT_EQ(slot, nullptr);
        ASSERT_TRUE(edit);
        EXPECT_FALSE(edit->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(edit.isNull());
    }
}

TEST_F(FloatingSearch, OpenedAgainTakesThePlaceOfTheOpenBox)
{
    const QPointer<desk::FloatingSearchEdit> first = edit;
    // Opening again ends the first box, which is why closed counts 1. The new box takes the slot
    // and the focus.
    open();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(first->isVisible());
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot, first.data());
    EXPECT_TRUE(slot->hasFocus());
    // Nothing was typed into the new box, so Enter hands on just the opening "4".
    QTest::keyClick(slot, Qt::Key_Return);
    EXPECT_EQ(entered, QStringList{"4"});
    EXPECT_EQ(slot, nullptr);
}

// The filter returns false so it consumes nothing. The one Escape it counts on the view shows that
// the box passes the key on rather than swallowing it.
TEST_F(FloatingSearch, EscapeGoesOnToTheGrid)
{
    struct Seen : QObject
    {
        int escapes = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                ++escapes;
            return false;
        }
    } seen;
    view->installEventFilter(&seen);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(seen.escapes, 1);
}

// The box's own context menu takes focus with PopupFocusReason, yet closed stays 0. Losing focus
// to that popup does not end the box, unlike the focus loss in the earlier test.
TEST_F(FloatingSearch, OwnContextMenuKeepsItOpen)
{
    struct Seen : QObject
    {
        int popupFocusOuts = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
                ++popupFocusOuts;
            return false;
        }
    } seen;
    edit->installEventFilter(&seen);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menu);
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parentWidget(), edit.data());
    EXPECT_EQ(seen.popupFocusOuts, 1);
    EXPECT_EQ(closed, 0);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isVisible());
    popup->close();
    edit->removeEventFilter(&seen);
}

}
