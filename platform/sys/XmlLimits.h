#pragma once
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

}
