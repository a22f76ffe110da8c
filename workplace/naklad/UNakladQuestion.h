#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// "Вопрос": asked when the user leaves an outgoing invoice that is not saved.
class TfrmNakladQuestion final : public QDialog
{
    Q_OBJECT
public:
    // Results of the three buttons.
    static constexpr int kSave = 1;   // OK
    static constexpr int kCancel = 2; // Cancel, also Esc
    static constexpr int kReserve = 4;

    explicit TfrmNakladQuestion(QWidget *parent = nullptr);

    void reject() override { done(kCancel); }

    QLabel *lblQuestion;
    QPushButton *btnSave;
    QPushButton *btnReserved;
    QPushButton *btnCanel;
};

extern TfrmNakladQuestion *frmNakladQuestion;
