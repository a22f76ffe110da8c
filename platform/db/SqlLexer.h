#pragma once
#include <QStringList>
#include <QStringView>
#include <vector>

namespace fb {

// A piece of SQL text: plain code, or a part whose content is not SQL code
// (string literal, quoted name, comment).
struct SqlSegment
{
    enum Kind {
        Code,
        String,
        QuotedName,
        LineComment,
        BlockComment
    };
    Kind kind;
    qsizetype begin;
    qsizetype end;          // one past the last character
    bool terminated = true; // false: a literal or block comment runs to the end of the text
};

// Splits SQL text into segments: '...' (with '' inside and q'{...}' forms), "...",
// -- comments to the end of the line and /* */ comments.
class SqlLexer
{
public:
    static std::vector<SqlSegment> split(QStringView sql);
    // The first `count` words of the code, upper-case, up to the first character that is
    // neither a word nor a blank ("EXECUTE", "BLOCK" for "execute block (...").
    static QStringList leadingWords(QStringView sql, const std::vector<SqlSegment> &segments, int count);
    static bool isIdentifierStart(QChar c);
    static bool isIdentifierChar(QChar c);
};

} // namespace fb
