/*
 * Exercises the ESC printer settings dialog, which reads and writes the command file named after
 * the printer label in the program folder. Each test prepares or removes Касса.esc, opens the
 * dialog through FormShow and show, works its controls by object name, and compares the saved file
 * in Windows-1251. BitBtn1 fills in the preset commands, BitBtn2 saves, BitBtn3 leaves without
 * saving, and file errors are recorded as messages.
 */
#include "drivers/UDriverFiles.h"
#include "drivers/UFormConfigESC.h"

#include "tests/drivers/support/DriverTestSupport.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordingMessageService.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class ConfigEscDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        commandFile = drivertest::programFolder() + "/Касса.esc";
        removeCommandFile();
        // The label carries a trailing space while the file is named without it, so the name is
        // trimmed before the path is built.
        dialog.lblNamePrinter->setText("Касса ");
    }
    void TearDown() override { removeCommandFile(); }
    void removeCommandFile()
    {
        QFile::remove(commandFile);
        QDir().rmdir(commandFile);
    }

    template <class Widget>
    Widget *control(const char *name)
    {
        // A missing control is reported by its object name.
        auto *widget = dialog.findChild<Widget *>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString text(const char *edit) { return control<QLineEdit>(edit)->text(); }
    void open()
    {
        // FormShow loads the command file into the controls before the dialog appears.
        dialog.FormShow();
        dialog.show();
    }

    ui::ScopedMessageFake messages;
    TfrmConfigESC dialog;
    QString commandFile;
};

}

TEST_F(ConfigEscDialog, PresetWithDosOnAnEmptyFolderSavesNineLines)
{
    open();
    EXPECT_EQ(dialog.windowTitle(), "Параметры ESC принтера");
    EXPECT_EQ(dialog.size(), QSize(529, 391));
    for (const char *edit : {"edtNormalWidth", "edtWideWidth", "edtInit", "edtCR", "edtLF", "edtNormalText", "edtWideText", "edtCut", "edtBell"})
        EXPECT_EQ(text(edit), "") << edit;
    // With no file, neither code page is chosen and the command set shows its only entry.
    EXPECT_FALSE(control<QRadioButton>("rbCodeWin")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("rbCodeDOS")->isChecked());
    EXPECT_EQ(control<QComboBox>("cbTypeESCCommand")->currentText(), "Принтер STAR 600");

    control<QPushButton>("BitBtn1")->click();
    control<QRadioButton>("rbCodeDOS")->setChecked(true);
    control<QPushButton>("BitBtn2")->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The bell is not part of the preset, so nine lines are written, with the code page stored as
    // upper-case DOS.
    EXPECT_EQ(drivertest::readFile(commandFile),
              kkm::windows1251Lines({"Инициализация=27,29,116,34", "Кодировка=DOS", "Ширина ленты с широким текстом=24", "Ширина ленты с нормальным текстом=48",
                                     "Возврат каретки=10", "Перевод строки=13", "Широкий текст=14", "Обычный текст=20", "Отрезка=27,100,3"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ConfigEscDialog, ShowsItsLabelsAndCaptions)
{
    // Each caption is found through the form layout, so the test checks which label sits beside
    // which control, not just that the labels exist.
    auto *form = dialog.findChild<QFormLayout *>();
    ASSERT_NE(form, nullptr);
    const struct
    {
        const char *field;
        const char *label;
    } rows[] = {
        {"lblNamePrinter", "Наименование принтера"},
        {"edtNormalWidth", "Ширина ленты обычная"},
        {"edtWideWidth", "Ширина ленты удвоенная"},
        {"edtInit", "Инициализация"},
        // the two line-end fields sit beside the other one's name
        {"edtCR", "Перевод строки"},
        {"edtLF", "Возврат каретки"},
        {"edtNormalText", "Обычная ширина"},
        {"edtWideText", "Удвоенная ширина"},
        {"edtCut", "Команда отрезки"},
        {"edtBell", "Звуковой сигнал"},
        {"cbTypeESCCommand", "Набор команд"},
    };
    for (const auto &row : rows) {
        auto *field = dialog.findChild<QWidget *>(row.field);
        ASSERT_NE(field, nullptr) << row.field;
        auto *label = qobject_cast<QLabel *>(form->labelForField(field));
        ASSERT_NE(label, nullptr) << row.field;
        EXPECT_EQ(label->text(), row.label) << row.field;
    }
    EXPECT_EQ(control<QRadioButton>("rbCodeWin")->text(), "Кодировка Windows");
    EXPECT_EQ(control<QRadioButton>("rbCodeDOS")->text(), "Кодировка DOS");
    EXPECT_EQ(control<QPushButton>("BitBtn1")->text(), "^^     Установить команды    ^^");
    EXPECT_EQ(control<QPushButton>("BitBtn2")->text(), "Соранить и выйти");
    EXPECT_TRUE(control<QPushButton>("BitBtn2")->isDefault());
    EXPECT_EQ(control<QPushButton>("BitBtn3")->text(), "Выход без сохранения");
    EXPECT_EQ(control<QComboBox>("cbTypeESCCommand")->count(), 1);
}

TEST_F(ConfigEscDialog, LoadsEditsAndSavesKeepingForeignLinesInPlace)
{
    const QByteArray original = kkm::windows1251Lines({"; настройка кассы", "Отрезка=27,100,3", "Кодировка=dos", "Возврат каретки=10", "Перевод строки=13",
                                                       "Чужой ключ=5", "Ширина ленты с нормальным текстом=48"});
    drivertest::writeFile(commandFile, original);
    open();
    // the field beside "Перевод строки" holds "Возврат каретки", and the other way round
    EXPECT_EQ(text("edtCR"), "10");
    EXPECT_EQ(text("edtLF"), "13");
    EXPECT_EQ(text("edtCut"), "27,100,3");
    EXPECT_EQ(text("edtNormalWidth"), "48");
    // Lowercase "dos" matches neither radio button, and saving leaves that line as it was.
    EXPECT_FALSE(control<QRadioButton>("rbCodeWin")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("rbCodeDOS")->isChecked());

    // Clearing a field removes its line, and a newly filled field is appended at the end. The
    // comment line and the unknown key stay where they were.
    control<QLineEdit>("edtCut")->clear();
    control<QLineEdit>("edtInit")->setText("27,64");
    control<QPushButton>("BitBtn2")->click();

    EXPECT_EQ(drivertest::readFile(commandFile), kkm::windows1251Lines({"; настройка кассы", "Кодировка=dos", "Возврат каретки=10", "Перевод строки=13",
                                                                        "Чужой ключ=5", "Ширина ленты с нормальным текстом=48", "Инициализация=27,64"}));
}

TEST_F(ConfigEscDialog, SavingUnchangedKeepsTheFileByteExact)
{
    const QByteArray original = kkm::windows1251Lines(
        {"Инициализация=27,29,116,34", "Кодировка=WIN1251", "Ширина ленты с широким текстом=24", "Звуковой сигнал=7", "Отрезка=27,100,3"});
    drivertest::writeFile(commandFile, original);
    open();
    EXPECT_TRUE(control<QRadioButton>("rbCodeWin")->isChecked());
    EXPECT_EQ(text("edtBell"), "7");
    control<QPushButton>("BitBtn2")->click();
    // Saving with nothing changed writes the same lines in the same order, so the bytes match.
    EXPECT_EQ(drivertest::readFile(commandFile), original);
}

TEST_F(ConfigEscDialog, WindowsCodePageIsSavedAsWin1251)
{
    drivertest::writeFile(commandFile, kkm::windows1251Lines({"Кодировка=DOS"}));
    open();
    EXPECT_TRUE(control<QRadioButton>("rbCodeDOS")->isChecked());
    control<QRadioButton>("rbCodeWin")->setChecked(true);
    control<QPushButton>("BitBtn2")->click();
    // The Windows choice is written as WIN1251, replacing the DOS value in place.
    EXPECT_EQ(drivertest::readFile(commandFile), kkm::windows1251Lines({"Кодировка=WIN1251"}));
}

TEST_F(ConfigEscDialog, CancelWritesNothing)
{
    const QByteArray original = kkm::windows1251Lines({"Отрезка=27,100,3"});
    drivertest::writeFile(commandFile, original);
    open();
    control<QPushButton>("BitBtn1")->click();
    // Filling in the preset and then leaving without saving must not touch the file.
    control<QPushButton>("BitBtn3")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(drivertest::readFile(commandFile), original);

    QFile::remove(commandFile);
    TfrmConfigESC fresh;
    fresh.lblNamePrinter->setText("Касса");
    fresh.FormShow();
    fresh.show();
    fresh.findChild<QPushButton *>("BitBtn1")->click();
    // Rejecting after the preset, when no file exists, must not create one.
    fresh.reject();
    EXPECT_FALSE(QFile::exists(commandFile));
}

TEST_F(ConfigEscDialog, FileErrorsAreReportedAndTheDialogStaysOpen)
{
    // A directory in place of the file makes both reading and saving fail.
    ASSERT_TRUE(QDir().mkdir(commandFile));
    open();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].icon, ui::Icon::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Не удалось прочитать файл команд принтера"));

    control<QPushButton>("BitBtn1")->click();
    control<QPushButton>("BitBtn2")->click();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_TRUE(messages.shown[1].text.startsWith("Не удалось сохранить файл команд принтера"));
    // A failed save keeps the dialog open and leaves the directory as it was.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(QFileInfo(commandFile).isDir());
}
