#pragma once
#include <QLineEdit>
#include <QWidget>

class QToolButton;

// A text field with a button that offers a file (or folder) chooser.
class TFileNameEdit final : public QWidget
{
    Q_OBJECT
public:
    enum class Mode {
        File,
        Folder
    };
    // filters: "Все файлы (*.*);;Печатные формы (*.fr3)"; selected: the one preset.
    explicit TFileNameEdit(Mode mode, QWidget *parent = nullptr, QString filters = {}, QString selectedFilter = {});

    QString text() const { return edit_->text(); }
    void setText(const QString &text) { edit_->setText(text); }
    void setInitialDir(const QString &dir) { initialDir_ = dir; }
    QString initialDir() const { return initialDir_; }
    void setReadOnly(bool readOnly);
    QLineEdit *lineEdit() const { return edit_; }

signals:
    void textChanged(const QString &text);

private:
    void choose();

    Mode mode_;
    QLineEdit *edit_;
    QToolButton *button_;
    QString filters_;
    QString selectedFilter_;
    QString initialDir_;
};
