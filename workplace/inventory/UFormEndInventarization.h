#pragma once
#include <QDialog>

class QComboBox;
class QPushButton;
namespace fb {
class Attachment;
}

// "Завершение инвентаризации": the write-off basis of the closing, a payment
// type without the register. Tag carries the chosen basis id (0: none).
class TfrmEndInventarization final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEndInventarization(fb::Attachment &db, QWidget *parent = nullptr);

    // Lists the bases (by ID) and preselects the first; Tag := 0.
    void FormShow();
    void sBitBtn1Click();

    int Tag = 0;
    QComboBox *edtOsnovSpis;
    QPushButton *sBitBtn1; // "Завершить"
    QPushButton *sBitBtn2; // "Не завершать"

private:
    fb::Attachment &db_;
};
