#pragma once
#include <QLineEdit>
#include <functional>

class QAbstractItemView;

namespace desk {

// The search box a printable key typed into a grid opens over its current cell.
// Enter hands its text on (entered) and closes it; Escape closes it and goes on to
// the grid; losing the focus closes it, unless the focus went to its own context menu.
class FloatingSearchEdit final : public QLineEdit
{
    Q_OBJECT
public:
    // Over the current cell of the view (a default cell when none), holding the typed
    // text, shown and focused.
    FloatingSearchEdit(QAbstractItemView *view, const QString &text);

    // Opens a box over the view's current cell in place of the one `open` points to;
    // `open` follows it (nullptr once it closes) while `owner` lives, and `onEnter`
    // gets the text of an Enter, run through the handler guard.
    static void openOver(QAbstractItemView *view, const QString &text, FloatingSearchEdit *&open, QObject *owner, std::function<void(const QString &)> onEnter);

    // Hides the box and deletes it later; `closed` comes once.
    void dismiss();

signals:
    void entered(const QString &text);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool dismissed_ = false;
};

}
