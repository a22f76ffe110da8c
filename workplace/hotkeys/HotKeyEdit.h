#pragma once
#include <QLineEdit>

// A field that takes one key combination: the next key pressed in it becomes its
// code (virtual key + Ctrl/Alt flags) and its text. Plain Tab, Enter and Esc go
// on to the dialog.
class THotKeyEdit final : public QLineEdit
{
    Q_OBJECT
public:
    explicit THotKeyEdit(QWidget *parent = nullptr);

    int code() const { return code_; }
    void setCode(int code);

signals:
    void codeChanged(int code);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    int code_ = 0;
};
