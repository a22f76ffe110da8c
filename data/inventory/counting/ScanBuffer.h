#pragma once
#include <QString>

namespace counting {

// Characters a key press may add to a search or to the scan buffer: blank, "%", "*",
// comma, hyphen, full stop, "/", digits, ";", Latin letters, backslash, and the Cyrillic
// letters "А" to "я" (not "Ё" or "ё").
bool isSearchKeyChar(QChar c);

// The characters typed or scanned into the stock-count grid since it was last cleared.
class ScanBuffer
{
public:
    // A search key character is appended; answers whether it was.
    bool type(QChar c);
    void backspace() { text_.chop(1); }
    void clear() { text_.clear(); }
    const QString &text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }

private:
    QString text_;
};

}
