/*
 * Tests the message layer in two halves. `ScopedMessageFake` swaps in a recording service behind
 * `ui::showMessage`, `askYesNo`, `askText` and the title helpers. It answers from queues, then
 * from defaults, and restores the previous service when it goes. `QtMessageService` shows real
 * message boxes and input dialogs modally. Each of those tests schedules its answer with `onModal`
 * before the blocking call. The last tests check Qt's Russian texts in this process and in a
 * helper program started as a child.
 */
#include "platform/ui/QtMessageService.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/RecordingMessageService.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QProcess>
#include <QTranslator>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

using ui::Button;
using ui::Icon;

TEST(MessageFake, RecordsEveryBoxAndAnswersFromTheQueueThenByDefault)
{
    ui::ScopedMessageFake fake;
    // Queued answers go to the next boxes in order, whatever buttons those boxes have.
    fake.answer(Button::No);
    fake.answer(Button::Cancel);

    EXPECT_EQ(ui::showMessage("Вопрос", "Удалить?", Icon::Question, ui::buttons::YesNo, Button::No), Button::No);
    EXPECT_EQ(ui::showMessage("Вопрос", "Сохранить?", Icon::Question, ui::buttons::YesNoCancel), Button::Cancel);
    // Queue empty: the default button, else the first one.
    EXPECT_EQ(ui::showMessage("Подтверждение", "Выйти?", Icon::Question, ui::buttons::YesNo, Button::No), Button::No);
    // No buttons and no default given: the box gets a single Ok, and the first button answers.
    EXPECT_EQ(ui::showMessage("Ошибка", "Нет связи", Icon::Warning), Button::Ok);
    fake.defaultAnswer = Button::Yes;
    // A `defaultAnswer` set on the fake outranks the box's own default button once the queue is
    // empty.
    EXPECT_EQ(ui::showMessage("Вопрос", "Ещё?", Icon::Question, ui::buttons::YesNo, Button::No), Button::Yes);

    // Boxes answered by default are recorded too, so all five appear.
    ASSERT_EQ(fake.shown.size(), 5);
    EXPECT_EQ(fake.shown[0], (ui::Message{"Вопрос", Icon::Question, "Удалить?", ui::buttons::YesNo, Button::No}));
    // A box given no buttons is recorded with `buttons::Ok` and `NoButton` as its default.
    EXPECT_EQ(fake.shown[3], (ui::Message{"Ошибка", Icon::Warning, "Нет связи", ui::buttons::Ok, Button::NoButton}));
    EXPECT_EQ(fake.texts(), (QStringList{"Удалить?", "Сохранить?", "Выйти?", "Нет связи", "Ещё?"}));
}

// A box scripted as closed without an answer: no answer to a question, its
// cancelling button to a box whose closing is harmless.
TEST(MessageFake, ABoxClosedUnansweredIsNoAnswer)
{
    ui::ScopedMessageFake fake;
    // The three closes are used first and the two answers after, in call order.
    fake.closeUnanswered();
    fake.closeUnanswered();
    fake.closeUnanswered();
    fake.answer(Button::Yes);
    fake.answer(Button::No);

    EXPECT_EQ(ui::askYesNo("Вопрос", "Чек напечатан на ККМ?"), std::nullopt);
    // A Yes/No box closed without an answer gives No, its cancelling button, even though its
    // default is Yes.
    EXPECT_EQ(ui::showMessage("Вопрос", "Удалить?", Icon::Question, ui::buttons::YesNo, Button::Yes), Button::No);
    // A Yes/No/Cancel box closed without an answer gives Cancel.
    EXPECT_EQ(ui::showMessage("Вопрос", "Сохранить?", Icon::Question, ui::buttons::YesNoCancel), Button::Cancel);
    EXPECT_EQ(ui::askYesNo("Вопрос", "Чек напечатан на ККМ?"), true);
    EXPECT_EQ(ui::askYesNo("Вопрос", "Чек напечатан на ККМ?"), false);

    ASSERT_EQ(fake.shown.size(), 5);
    // `askYesNo` is recorded as a Yes/No question box whose default is No.
    EXPECT_EQ(fake.shown[0], (ui::Message{"Вопрос", Icon::Question, "Чек напечатан на ККМ?", ui::buttons::YesNo, Button::No}));
}

// Without a window system nobody answers: a question has no answer.
TEST(UnattendedMessages, LeaveAQuestionUnanswered)
{
    ui::UnattendedMessageService service;
    const ui::Message question{"Вопрос", Icon::Question, "Чек напечатан на ККМ?", ui::buttons::YesNo, Button::No};
    // With no one to answer, `ask` gives nothing and `show` falls back to the default button.
    EXPECT_EQ(service.ask(question), std::nullopt);
    EXPECT_EQ(service.show(question), Button::No);
}

TEST(MessageFake, PlainBoxesCarryTheApplicationTitle)
{
    ui::ScopedMessageFake fake;
    // The title set here becomes the caption of `showPlain` and `showUnderTitle` boxes.
    ui::setApplicationTitle(QStringLiteral("Квирон-Учет"));
    ui::showPlain(QStringLiteral("Чек напечатан"));
    ui::showUnderTitle(QStringLiteral("Не удалось создать объект общего драйвера ККМ!"), Icon::Error);

    ASSERT_EQ(fake.shown.size(), 2);
    // `showPlain` uses no icon and a single Ok with no default.
    EXPECT_EQ(fake.shown[0], (ui::Message{"Квирон-Учет", Icon::None, "Чек напечатан", ui::buttons::Ok, Button::NoButton}));
    EXPECT_EQ(fake.shown[1].caption, QStringLiteral("Квирон-Учет"));
    EXPECT_EQ(fake.shown[1].icon, Icon::Error);
}

TEST(MessageFake, TextQuestionsAreRecordedAndAnswered)
{
    ui::ScopedMessageFake fake;
    fake.answerText(QStringLiteral("42"));
    fake.answerText(std::nullopt);

    // The first two calls take the queued "42" and the queued cancel.
    EXPECT_EQ(ui::askText("Количество", "Введите количество", "1"), QStringLiteral("42"));
    EXPECT_EQ(ui::askText("Количество", "Введите количество"), std::nullopt);
    // Queue empty and no default text answer: the question is left unanswered.
    EXPECT_EQ(ui::askText("Код", "Код"), std::nullopt);
    fake.defaultTextAnswer = QStringLiteral("7");
    EXPECT_EQ(ui::askText("Код", "Код"), QStringLiteral("7"));

    ASSERT_EQ(fake.textQuestions.size(), 4);
    // Each text question records caption, label and initial text, answered or not.
    EXPECT_EQ(fake.textQuestions[0], (ui::RecordingMessageService::TextQuestion{"Количество", "Введите количество", "1"}));
}

TEST(MessageFake, NestedFakesRestoreTheirPredecessor)
{
    // Fakes stack: each remembers the service it replaced and puts it back, so the real one
    // returns last.
    ui::MessageService *real = &ui::messages();
    {
        ui::ScopedMessageFake outer;
        {
            ui::ScopedMessageFake inner;
            ui::showPlain("inner");
            // While the inner fake lives it gets the box and the outer one records nothing.
            EXPECT_EQ(inner.shown.size(), 1);
        }
        ui::showPlain("outer");
        EXPECT_EQ(outer.shown.size(), 1);
        EXPECT_EQ(outer.shown[0].text, QStringLiteral("outer"));
    }
    EXPECT_EQ(&ui::messages(), real);
}

// Runs `act` on the next modal widget once the event loop shows it.
void onModal(std::function<void(QWidget *)> act)
{
    // A zero timer fires on the modal loop started by the next blocking call, so callers schedule
    // it first. An `ASSERT` inside the lambda returns only from the lambda.
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

TEST(QtMessageService, ShowsTheBoxAndAnswersThePressedButton)
{
    ui::QtMessageService service;
    const struct
    {
        ui::Buttons buttons;
        Button defaultButton;
        Button press;
    } cases[] = {
        {ui::buttons::YesNo, Button::No, Button::Yes},
        {ui::buttons::YesNoCancel, Button::Yes, Button::Cancel},
        {ui::buttons::OkCancel, Button::NoButton, Button::Ok},
    };
    for (const auto &c : cases) {
        onModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Вопрос"));
            EXPECT_EQ(box->text(), QStringLiteral("Удалить строку?"));
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            // The box shows as many buttons as `buttonList` gives for the set.
            EXPECT_EQ(box->buttons().size(), ui::buttonList(c.buttons).size());
            // Only the first case names a default button, so only there is it checked.
            if (c.defaultButton == Button::No) {
                EXPECT_EQ(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::No));
            }
            // Turns the button to press into its `QMessageBox` counterpart, for example `Cancel`
            // into `QMessageBox::Cancel`.
            const auto standard = c.press == Button::Yes ? QMessageBox::Yes : c.press == Button::Cancel ? QMessageBox::Cancel : QMessageBox::Ok;
            box->button(standard)->click();
        });
        EXPECT_EQ(service.show({"Вопрос", Icon::Question, "Удалить строку?", c.buttons, c.defaultButton}), c.press);
    }
}

TEST(QtMessageService, ClosingTheBoxAnswersItsCancellingButton)
{
    ui::QtMessageService service;
    onModal([](QWidget *modal) { modal->close(); });
    // Closing a Yes/No/Cancel box counts as its cancelling button, Cancel.
    EXPECT_EQ(service.show({"Вопрос", Icon::Question, "Сохранить?", ui::buttons::YesNoCancel, Button::Yes}), Button::Cancel);
}

// A question closed by Escape or by its close button has no answer; a box whose
// closing is harmless answers its cancelling button then, as before.
TEST(QtMessageService, AQuestionClosedWithoutAButtonHasNoAnswer)
{
    ui::QtMessageService service;
    const ui::Message question{"Вопрос", Icon::Question, "Чек напечатан на ККМ?", ui::buttons::YesNo, Button::No};
    const struct
    {
        const char *way;
        std::function<void(QMessageBox *)> act;
        std::optional<Button> answer;
    } cases[] = {
        {"Escape", [](QMessageBox *box) { QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape); }, std::nullopt},
        {"close button", [](QMessageBox *box) { box->close(); }, std::nullopt},
        {"Нет", [](QMessageBox *box) { box->button(QMessageBox::No)->click(); }, Button::No},
        {"Да", [](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); }, Button::Yes},
        {"Enter on the default", [](QMessageBox *box) { QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return); }, Button::No},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        // Each way of closing runs twice: `ask` gives the optional answer, while `show` turns "no
        // answer" into No, the cancelling button of Yes/No.
        const auto act = [&c](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            // Keys go to the focused button when there is one, else to the box.
            c.act(box);
        };
        onModal(act);
        EXPECT_EQ(service.ask(question), c.answer);
        onModal(act);
        EXPECT_EQ(service.show(question), c.answer.value_or(Button::No));
    }
}

TEST(QtMessageService, TextInputAnswersTheTextOrNothing)
{
    ui::QtMessageService service;
    onModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Введите код"));
        // The third argument of `askText` fills the field first.
        EXPECT_EQ(dialog->textValue(), QStringLiteral("1"));
        dialog->setTextValue(QStringLiteral("4607"));
        dialog->accept();
    });
    EXPECT_EQ(service.askText("Код", "Введите код", "1"), QStringLiteral("4607"));

    onModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    // A rejected input dialog gives no text, not an empty one.
    EXPECT_EQ(service.askText("Код", "Введите код", "1"), std::nullopt);
}

}

namespace {

// Drops the `&` that marks a keyboard shortcut, so button texts compare as plain words.
QString withoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

// Qt's own texts read in Russian: the real question box's standard buttons and
// the buttons of a file dialog.
TEST(QtTranslations, StandardButtonsAndFileDialogsAreRussian)
{
    // The test reads a null result as qtbase_ru not being installed.
    QTranslator *translator = ui::installQtTranslations();
    ASSERT_NE(translator, nullptr) << "qtbase_ru is not installed";
    ui::QtMessageService service;
    QStringList texts;
    onModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            texts << withoutMnemonic(box->button(button)->text());
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(service.show({"Вопрос", Icon::Question, "Сохранить?", ui::buttons::YesNoCancel, Button::Yes}), Button::No);
    EXPECT_EQ(texts, (QStringList{"Да", "Нет", "Отмена"}));

    QStringList fileButtons;
    onModal([&](QWidget *modal) {
        auto *buttons = modal->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        for (QAbstractButton *button : buttons->buttons())
            fileButtons << withoutMnemonic(button->text());
        qobject_cast<QDialog *>(modal)->reject();
    });
    // The non-native dialog is a Qt widget with a `QDialogButtonBox`, so its button texts are Qt's
    // own and can be read. The call blocks until the scheduled reject.
    QFileDialog::getOpenFileName(nullptr, QStringLiteral("Файл"), QString(), QString(), nullptr, QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("Отмена"))) << fileButtons.join(", ").toStdString();
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("Открыть"))) << fileButtons.join(", ").toStdString();

    // The translator is removed and deleted by the test, so later tests see untranslated texts
    // again.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

// The application object of both programs loads them itself.
TEST(QtTranslations, TheProgramsApplicationLoadsThem)
{
    QProcess app;
    // A separate process starts with no translator installed by this test, so Russian texts there
    // can only come from `GuardedApplication` itself.
    app.start(QStringLiteral(KV_GUARDED_APP), QStringList());
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    // The helper prints the Yes, No and Cancel texts joined by `|`.
    EXPECT_EQ(QString::fromUtf8(app.readAllStandardOutput()), QStringLiteral("Да|Нет|Отмена"));
}

}
