#pragma once
#include "platform/sys/XmlLimits.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace sys {

// Looks at a document's characters before its reader parses them, so that an element
// with more attributes than allowed, or one token longer than allowed (a tag, a run of
// text, a comment, a CDATA section), is refused before the reader spends time and memory
// on it. The document comes in pieces, in order, as it is read.
class XmlTokenBounds
{
public:
    explicit XmlTokenBounds(int maxAttributes = kXmlMaxAttributes, qsizetype maxTokenLength = kXmlMaxTokenLength);

    // The next piece, as text or as the bytes of an encoding whose markup characters are
    // single bytes (UTF-8, a one-byte code page). The Russian text of the first bound
    // crossed (with its line), and the same text for every piece after; empty while within.
    QString add(QStringView text);
    QString add(QByteArrayView bytes);
    const QString &error() const { return error_; }

private:
    enum class State {
        Text,
        Tag,
        Quoted,
        Comment,
        CData
    };

    template <typename Char>
    QString scan(const Char *from, const Char *to);
    // False when a bound is crossed.
    bool see(char16_t c);
    void startTag();
    void endToken();

    const int maxAttributes_;
    const qsizetype maxTokenLength_;
    State state_ = State::Text;
    char16_t quote_ = 0;
    qsizetype length_ = 0; // of the current token
    int attributes_ = 0;   // of the current tag
    QString opening_;      // the current tag's first characters, up to "<![CDATA["
    char16_t before_ = 0;  // the two characters before this one
    char16_t last_ = 0;
    qsizetype line_ = 1;
    QString error_;
};

}
