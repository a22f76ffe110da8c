#pragma once
#include <QByteArrayView>
#include <QString>

class QXmlStreamReader;

// Limits shared by every XML reader of the programs (settings, grid layouts,
// report templates, catalogue and invoice files): a document nested deeper
// than kXmlMaxDepth or larger than its reader's size cap is a damaged file.
namespace sys {

inline constexpr int kXmlMaxDepth = 64;

// Attributes of one element, and characters of one token (a tag, a run of text, a
// comment), beyond which a document is refused before it is parsed (XmlTokenBounds).
inline constexpr int kXmlMaxAttributes = 256;
inline constexpr qsizetype kXmlMaxTokenLength = 1024 * 1024;

// Call when an element opens at `depth` (the root element is 1): beyond
// maxDepth the reader's error is raised with a Russian text and true is
// returned, so the reader stops like on any malformed document.
bool xmlTooDeep(QXmlStreamReader &reader, int depth, int maxDepth = kXmlMaxDepth);

// The Russian text for a document of `size` bytes above `maxBytes`; empty
// when it keeps within.
QString xmlTooLarge(qint64 size, qint64 maxBytes);

// Reads the text of the element the reader stands on, opened at `depth`, with
// the text of the elements inside it, and leaves the reader on its end element
// (as readElementText with IncludeChildElements, but without recursion). The
// elements inside count towards maxDepth: beyond it the reader's error is
// raised and the text is empty.
QString readFieldText(QXmlStreamReader &reader, int depth, int maxDepth = kXmlMaxDepth);

// The text with the characters one cannot see (NUL and the other control and
// format characters) written as their codes, "U+0000".
QString visibleCharacters(const QString &text);

// The parser quotes a control character it met as nothing ("Unexpected ''.",
// "Неожиданный «»."): the first such character of `document` (the bytes read,
// in an 8-bit encoding or UTF-8) is written between the quotes by its code, or
// without the document the words "управляющий символ".
QString controlCharacterNamed(QString error, QByteArrayView document = {});

// The reader's error text, its invisible characters written as codes and a
// control character it met named as above.
QString xmlErrorString(const QXmlStreamReader &reader, QByteArrayView document = {});

}
