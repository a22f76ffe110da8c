/*
 * Builds the modal dialog that captures one hot key for a named action. The caller sets the
 * action's name and its current code, then runs the dialog. OK accepts and Cancel rejects.
 * Afterwards keyCode reads the code back from the key field, and keyText turns that code into
 * display text through hotkeys::shortKeyText.
 */
#include "workplace/hotkeys/USelectHotKeys.h"
#include "workplace/hotkeys/HotKeyEdit.h"
#include "workplace/hotkeys/ShortKeyCode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Starts as null; nothing in this file creates the dialog or assigns it here.
TfrmSelectHotKeys *frmSelectHotKeys = nullptr;

TfrmSelectHotKeys::TfrmSelectHotKeys(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectHotKeys"));
    setWindowTitle(QStringLiteral("Сочетания клавиш"));

    Label1 = new QLabel(QStringLiteral("Сочетание клавиш для операции"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblAction = new QLabel(this);
    lblAction->setObjectName(QStringLiteral("lblAction"));
    QFont bold = lblAction->font();
    bold.setBold(true);
    lblAction->setFont(bold);
    HotKey1 = new THotKeyEdit(this);
    HotKey1->setObjectName(QStringLiteral("HotKey1"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lblAction);
    layout->addWidget(HotKey1);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelectHotKeys::setActionName(const QString &name) { lblAction->setText(name); }

void TfrmSelectHotKeys::setKeyCode(int code)
{
    HotKey1->setCode(code);
    // Focus moves to the key field, so keyboard input goes there as soon as the dialog opens.
    HotKey1->setFocus();
}

int TfrmSelectHotKeys::keyCode() const { return HotKey1->code(); }

QString TfrmSelectHotKeys::keyText() const { return hotkeys::shortKeyText(keyCode()); }
