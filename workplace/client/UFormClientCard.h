#pragma once
#include <QDialog>
#include <QVariantMap>

class QComboBox;
class QLineEdit;
class QPushButton;

// The client card "Карточка клиента": the fields of the picker's current row.
class TfrmClientCard final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmClientCard(QWidget *parent = nullptr);

    // NAME_CLIENT, FULL_NAME_CLIENT, ADDRESS_CLIENT, BANK_CLIENT, TYPE_CLIENT (0..3).
    void setValues(const QVariantMap &row);
    QVariantMap values() const;
    // Saves only a card with a name; otherwise says why and stays open.
    void accept() override;

    QLineEdit *edtNameClient;
    QLineEdit *edtFullNameClient;
    QLineEdit *edtAddressClient;
    QLineEdit *edtBankClient;
    QComboBox *cmbTypeClient;
    QPushButton *btnSave;
    QPushButton *btnCancel;
};
