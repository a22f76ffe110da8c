/*
 * Builds the frameless question asked on leaving an unsaved outgoing invoice. Each of its three
 * buttons ends the modal loop with the class's matching result constant, kSave, kReserve or
 * kCancel.
 */
#include "workplace/naklad/UNakladQuestion.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNakladQuestion *frmNakladQuestion = nullptr;

TfrmNakladQuestion::TfrmNakladQuestion(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmNakladQuestion"));
    setWindowTitle(QStringLiteral("Вопрос"));
    lblQuestion = new QLabel(QStringLiteral("Накладная не сохранена.\r\nЧто делать?"), this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setAlignment(Qt::AlignCenter);
    btnSave = new QPushButton(QStringLiteral("Сохранить / Провести накладную"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnReserved = new QPushButton(QStringLiteral("Зарезервировать товар"), this);
    btnReserved->setObjectName(QStringLiteral("btnReserved"));
    btnCanel = new QPushButton(QStringLiteral("Продолжить работу с накладной"), this);
    btnCanel->setObjectName(QStringLiteral("btnCanel"));
    // Cancel is the default button and takes the focus, so Enter keeps the user on the invoice
    // rather than saving or reserving it.
    btnCanel->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addWidget(btnSave);
    layout->addWidget(btnReserved);
    layout->addWidget(btnCanel);
    connect(btnSave, &QPushButton::clicked, this, [this] { done(kSave); });
    connect(btnReserved, &QPushButton::clicked, this, [this] { done(kReserve); });
    connect(btnCanel, &QPushButton::clicked, this, [this] { done(kCancel); });
    btnCanel->setFocus();
}
