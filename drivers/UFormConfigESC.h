#pragma once
// TfrmConfigESC: the dialog "Параметры ESC принтера" that edits the ESC
// printer's command file, with a preset for the STAR 600 printer.

#include "drivers/UEscCommands.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmConfigESC : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConfigESC(QWidget *parent = nullptr);

    // Loads the command file named by lblNamePrinter and shows its values;
    // called right before the dialog is shown.
    void FormShow();
    // The command file: program folder + trimmed printer name + ".esc".
    QString commandFile() const;

    QLabel *lblNamePrinter;
    QRadioButton *rbCodeWin;
    QRadioButton *rbCodeDOS;
    QLineEdit *edtNormalWidth;
    QLineEdit *edtWideWidth;
    QLineEdit *edtInit;
    QLineEdit *edtCR;
    QLineEdit *edtLF;
    QLineEdit *edtNormalText;
    QLineEdit *edtWideText;
    QLineEdit *edtCut;
    QLineEdit *edtBell;
    QComboBox *cbTypeESCCommand;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;

private:
    void BitBtn1Click();
    void BitBtn2Click();

    struct Field
    {
        QLineEdit *TfrmConfigESC::*edit;
        QString key;
    };
    // The edits with their keys, in the order they are saved.
    static const QList<Field> &fields();

    esc::TEscCommandList FCommands;
};
