#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class THotKeyEdit;

// "Сочетания клавиш": captures one key combination for a hot-key action.
class TfrmSelectHotKeys final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectHotKeys(QWidget *parent = nullptr);

    // Caller side: the action's name and its current code before showing.
    void setActionName(const QString &name);
    void setKeyCode(int code);

    // Results after OK: the code and the text that describes it.
    int keyCode() const;
    QString keyText() const;

    QLabel *Label1;       // "Сочетание клавиш для операции"
    QLabel *lblAction;    // the action's name
    THotKeyEdit *HotKey1; // the key field
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

extern TfrmSelectHotKeys *frmSelectHotKeys;
