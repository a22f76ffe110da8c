/*
 * Measures a document's characters as they arrive, using a state machine that carries over between
 * add() calls. Text runs until '<'. A tag skips its quoted values, and a tag's first characters
 * can turn it into a comment or a CDATA section. Every character, the '<' included, adds to the
 * current token's length, and each '=' outside quotes counts as an attribute. The first bound
 * crossed is kept in error_, and every later scan stops at once.
 */
#include "platform/sys/XmlTokenBounds.h"

namespace sys {
namespace {

const QString kCommentOpening = QStringLiteral("<!--");
const QString kCDataOpening = QStringLiteral("<![CDATA[");

}

XmlTokenBounds::XmlTokenBounds(int maxAttributes, qsizetype maxTokenLength) : maxAttributes_(maxAttributes), maxTokenLength_(maxTokenLength) {}

QString XmlTokenBounds::add(QStringView text) { return scan(text.utf16(), text.utf16() + text.size()); }

QString XmlTokenBounds::add(QByteArrayView bytes)
{
    // Each byte counts as one character, so a multi-byte UTF-8 letter adds several to the length
    // while markup characters stay single bytes.
    return scan(reinterpret_cast<const uchar *>(bytes.data()), reinterpret_cast<const uchar *>(bytes.data()) + bytes.size());
}

template <typename Char>
QString XmlTokenBounds::scan(const Char *from, const Char *to)
{
    if (!error_.isEmpty())
        return error_;
    for (const Char *c = from; c != to; ++c) {
        if (!see(char16_t(*c)))
            break;
    }
    return error_;
}

void XmlTokenBounds::startTag()
{
    state_ = State::Tag;
    length_ = 0;
    attributes_ = 0;
    opening_.resize(0);
}

void XmlTokenBounds::endToken()
{
    state_ = State::Text;
    length_ = 0; // the text after it starts
}

bool XmlTokenBounds::see(char16_t c)
{
    // Newlines are counted in every state, so the line in an error message is right inside
    // comments and quoted values too.
    if (c == u'\n')
        ++line_;
    if (state_ == State::Text && c == u'<')
        startTag();
    if (++length_ > maxTokenLength_) {
        error_ = QStringLiteral("тег или текст длиннее %1 знаков (строка %2)").arg(maxTokenLength_).arg(line_);
        return false;
    }
    switch (state_) {
    case State::Text: break;
    case State::Tag:
        // At most nine characters, the length of "<![CDATA[", are collected. That recognises a
        // comment after four characters and CDATA after nine. Once the state changes, the tag
        // rules below are skipped.
        if (opening_.size() < kCDataOpening.size()) {
            opening_.append(QChar(c));
            if (opening_ == kCommentOpening)
                state_ = State::Comment;
            else if (opening_ == kCDataOpening)
                state_ = State::CData;
        }
        if (state_ != State::Tag)
            break;
        if (c == u'"' || c == u'\'') {
            state_ = State::Quoted;
            quote_ = c;
        } else if (c == u'=') {
            if (++attributes_ > maxAttributes_) {
                error_ = QStringLiteral("у элемента больше %1 атрибутов (строка %2)").arg(maxAttributes_).arg(line_);
                return false;
            }
        } else if (c == u'>') {
            endToken();
        }
        break;
    case State::Quoted:
        if (c == quote_)
            state_ = State::Tag;
        break;
    case State::Comment:
        // The two characters before '>' must be "--" (or "]]" for CDATA). before_ and last_ keep
        // them even when a piece ends between them.
        if (c == u'>' && before_ == u'-' && last_ == u'-')
            endToken();
        break;
    case State::CData:
        if (c == u'>' && before_ == u']' && last_ == u']')
            endToken();
        break;
    }
    before_ = last_;
    last_ = c;
    return true;
}

}
