/*
 * Edits the ESC command file. FormShow loads it into FCommands and fills the edits through the
 * fields() table of member pointers and keys. BitBtn1 fills the STAR 600 preset. BitBtn2 starts
 * from a copy of FCommands, so lines the dialog does not know keep their place. It then writes
 * each edit under its key, adds the code page right after the initialisation, and saves
 * atomically. FCommands is updated and the dialog accepted only after a successful save.
 */
#include "drivers/UFormConfigESC.h"

#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using ui::named;

}

const QList<TfrmConfigESC::Field> &TfrmConfigESC::fields()
{
    // Built once; keys new to the file are appended in this order, while existing lines keep their
    // positions.
    static const QList<Field> list{
        {&TfrmConfigESC::edtInit, esc::KeyInit},
        {&TfrmConfigESC::edtWideWidth, esc::KeyWideWidth},
        {&TfrmConfigESC::edtNormalWidth, esc::KeyNormalWidth},
        // crossed on purpose: the field labelled "Перевод строки" holds "Возврат каретки"
        {&TfrmConfigESC::edtCR, esc::KeyCarriageReturn},
        {&TfrmConfigESC::edtLF, esc::KeyLineFeed},
        {&TfrmConfigESC::edtWideText, esc::KeyWideText},
        {&TfrmConfigESC::edtNormalText, esc::KeyNormalText},
        {&TfrmConfigESC::edtCut, esc::KeyCut},
        {&TfrmConfigESC::edtBell, esc::KeyBell},
    };
    return list;
}

TfrmConfigESC::TfrmConfigESC(QWidget *parent)
    : QDialog(parent), lblNamePrinter(named<QLabel>("lblNamePrinter")), rbCodeWin(named<QRadioButton>("rbCodeWin", QStringLiteral("Кодировка Windows"))),
      rbCodeDOS(named<QRadioButton>("rbCodeDOS", QStringLiteral("Кодировка DOS"))), edtNormalWidth(named<QLineEdit>("edtNormalWidth")),
      edtWideWidth(named<QLineEdit>("edtWideWidth")), edtInit(named<QLineEdit>("edtInit")), edtCR(named<QLineEdit>("edtCR")), edtLF(named<QLineEdit>("edtLF")),
      edtNormalText(named<QLineEdit>("edtNormalText")), edtWideText(named<QLineEdit>("edtWideText")), edtCut(named<QLineEdit>("edtCut")),
      edtBell(named<QLineEdit>("edtBell")), cbTypeESCCommand(named<QComboBox>("cbTypeESCCommand")),
      BitBtn1(named<QPushButton>("BitBtn1", QStringLiteral("^^     Установить команды    ^^"))),
      BitBtn2(named<QPushButton>("BitBtn2", QStringLiteral("Соранить и выйти"))), BitBtn3(named<QPushButton>("BitBtn3", QStringLiteral("Выход без сохранения")))
{
    setObjectName(QStringLiteral("frmConfigESC"));
    setWindowTitle(QStringLiteral("Параметры ESC принтера"));
    setFixedSize(529, 391);

    cbTypeESCCommand->addItem(QStringLiteral("Принтер STAR 600"));
    cbTypeESCCommand->setCurrentIndex(0);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование принтера"), lblNamePrinter);
    auto *codePages = new QHBoxLayout;
    codePages->addWidget(rbCodeWin);
    codePages->addWidget(rbCodeDOS);
    form->addRow(codePages);
    form->addRow(QStringLiteral("Ширина ленты обычная"), edtNormalWidth);
    form->addRow(QStringLiteral("Ширина ленты удвоенная"), edtWideWidth);
    form->addRow(QStringLiteral("Инициализация"), edtInit);
    form->addRow(QStringLiteral("Перевод строки"), edtCR);
    form->addRow(QStringLiteral("Возврат каретки"), edtLF);
    form->addRow(QStringLiteral("Обычная ширина"), edtNormalText);
    form->addRow(QStringLiteral("Удвоенная ширина"), edtWideText);
    form->addRow(QStringLiteral("Команда отрезки"), edtCut);
    form->addRow(QStringLiteral("Звуковой сигнал"), edtBell);
    form->addRow(QStringLiteral("Набор команд"), cbTypeESCCommand);
    form->addRow(BitBtn1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);

    // Installing the layout on the dialog gives the widgets placed in it the dialog as parent.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    BitBtn2->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmConfigESC::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmConfigESC::BitBtn2Click);
    // Leaves without saving; FCommands stays as loaded.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

// Depends on the label text, so the caller sets lblNamePrinter before FormShow or any save.
QString TfrmConfigESC::commandFile() const { return esc::EscCommandFile(lblNamePrinter->text()); }

void TfrmConfigESC::FormShow()
{
    // A missing file is silent, and then FCommands keeps its earlier lines, which are empty for a
    // new dialog.
    if (esc::loadCommandFile(commandFile(), FCommands) == esc::LoadResult::Unreadable)
        ui::showUnderTitle(QStringLiteral("Не удалось прочитать файл команд принтера \"%1\".").arg(commandFile()), ui::Icon::Error);
    for (const Field &field : fields())
        (this->*field.edit)->setText(FCommands.value(field.key));
    const QString codePage = FCommands.value(esc::KeyCodePage);
    // A code page value other than the two exact, case-sensitive strings leaves both buttons
    // unchecked.
    rbCodeWin->setChecked(codePage == esc::CodePageWindows);
    rbCodeDOS->setChecked(codePage == esc::CodePageDos);
}

void TfrmConfigESC::BitBtn1Click()
{
    // Only item 0 exists, so other indexes change nothing.
    if (cbTypeESCCommand->currentIndex() != 0)
        return;
    edtNormalWidth->setText(QStringLiteral("48"));
    edtWideWidth->setText(QStringLiteral("24"));
    edtInit->setText(QStringLiteral("27,29,116,34"));
    edtCR->setText(QStringLiteral("10"));
    edtLF->setText(QStringLiteral("13"));
    edtWideText->setText(QStringLiteral("14"));
    edtNormalText->setText(QStringLiteral("20"));
    edtCut->setText(QStringLiteral("27,100,3"));
    // A cleared bell edit makes the next save remove every bell line.
    edtBell->clear();
}

void TfrmConfigESC::BitBtn2Click()
{
    esc::TEscCommandList list = FCommands;
    for (const Field &field : fields()) {
        // An empty edit removes every line of its key.
        list.setValue(field.key, (this->*field.edit)->text());
        // Writing the code page right after the init key puts a new "Кодировка" line after
        // "Инициализация" when both are new; with no button checked, the stored code page is left
        // as it was.
        if (field.key != esc::KeyInit)
            continue;
        if (rbCodeWin->isChecked())
            list.setValue(esc::KeyCodePage, esc::CodePageWindows);
        else if (rbCodeDOS->isChecked())
            list.setValue(esc::KeyCodePage, esc::CodePageDos);
    }
    QString error;
    // On failure the dialog stays open and FCommands is unchanged.
    if (!esc::saveCommandFile(commandFile(), list, &error)) {
        ui::showUnderTitle(QStringLiteral("Не удалось сохранить файл команд принтера \"%1\": %2").arg(commandFile(), error), ui::Icon::Error);
        return;
    }
    FCommands = list;
    accept();
}
