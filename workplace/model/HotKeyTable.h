#pragma once
#include <QHash>
#include <QList>
#include <QString>

namespace desk {

// The hot keys of TBL_SHORT_KEYS as the settings form's hot-key list holds them, edits
// not yet saved included; empty while nobody is logged in.
class HotKeyTable
{
public:
    struct Entry
    {
        int code;       // CODE_KEY
        QString action; // NAME_ACTION
    };

    // The entries in the order of NAME_ACTION: of two actions on one code the first wins.
    void assign(const QList<Entry> &entries);
    void clear() { actions_.clear(); }
    // The action of a key code; empty when none.
    QString actionOf(int code) const { return actions_.value(code); }

    // HotKeyHandled: the key being pressed was taken as a hot key (reset at every
    // key-down). The grids that type into a search ignore its character then.
    bool keyHandled() const { return keyHandled_; }
    void setKeyHandled(bool handled) { keyHandled_ = handled; }

private:
    QHash<int, QString> actions_;
    bool keyHandled_ = false;
};

}
