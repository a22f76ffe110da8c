#pragma once
#include <QLabel>

namespace ui {

// A one-line label that shows a text too long for its width with an ellipsis
// ("…", in the middle by default, where a folder's path loses least), instead of
// cutting it at its edge. text() stays whole; its minimum width is the ellipsis',
// so a layout may make it narrower than its text.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);

    // The text as it is drawn at the label's width now.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::TextElideMode mode_;
};

}
