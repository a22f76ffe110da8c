/*
 * Cuts SQL text into runs of plain code and non-code pieces (literals, quoted names, comments) in
 * one left-to-right scan, so keywords, markers or terminators are looked for only where they mean
 * something. split jumps over each non-code piece with a helper that finds its end, and
 * leadingWords reads words from the code runs alone.
 */
#include "platform/db/SqlLexer.h"

namespace fb {
namespace {

QChar closingOf(QChar open)
{
    switch (open.unicode()) {
    case '(': return u')';
    case '{': return u'}';
    case '[': return u']';
    case '<': return u'>';
    default: return open;
    }
}

// Index one past a literal that starts at `i` (at the quote), or -1 when unterminated.
qsizetype endOfQuoted(QStringView sql, qsizetype i, QChar quote)
{
    for (qsizetype j = i + 1; j < sql.size(); ++j) {
        if (sql[j] != quote)
            continue;
        if (j + 1 < sql.size() && sql[j + 1] == quote) {
            ++j; // doubled quote
            continue;
        }
        return j + 1;
    }
    return -1;
}

// q'<delimiter>...<closing>' literal starting at `i` (at the q), or -1.
qsizetype endOfAlternativeQuote(QStringView sql, qsizetype i)
{
    // The character after q' picks the closing one: (, {, [ and < close with their partners, any
    // other with itself, so q'{a}' at 0 ends at index 6.
    const QChar close = closingOf(sql[i + 2]);
    for (qsizetype j = i + 3; j + 1 < sql.size(); ++j) {
        if (sql[j] == close && sql[j + 1] == u'\'')
            return j + 2;
    }
    return -1;
}

} // namespace

QStringList SqlLexer::leadingWords(QStringView sql, const std::vector<SqlSegment> &segments, int count)
{
    QStringList words;
    for (const SqlSegment &segment : segments) {
        if (segment.kind != SqlSegment::Code)
            continue;
        qsizetype i = segment.begin;
        while (i < segment.end && words.size() < count) {
            // A word cannot start with a digit or $, so such a character ends the words like any
            // other non-blank.
            if (!isIdentifierStart(sql[i])) {
                if (!sql[i].isSpace())
                    return words;
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < segment.end && isIdentifierChar(sql[j]))
                ++j;
            words << sql.mid(i, j - i).toString().toUpper();
            i = j;
        }
        if (words.size() >= count)
            break;
    }
    return words;
}

bool SqlLexer::isIdentifierStart(QChar c) { return c.isLetter() || c == u'_'; }

bool SqlLexer::isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

std::vector<SqlSegment> SqlLexer::split(QStringView sql)
{
    std::vector<SqlSegment> segments;
    qsizetype codeStart = 0;
    // Flushes the code run before `begin`, adds the non-code segment and returns where the scan
    // resumes; an unterminated piece (end -1) is marked so and runs to the end of the text. For "a
    // 'b' c" this gives code [0,2), string [2,5) and code [5,7).
    auto special = [&](SqlSegment::Kind kind, qsizetype begin, qsizetype end) {
        if (begin > codeStart)
            segments.push_back({SqlSegment::Code, codeStart, begin});
        const bool terminated = end >= 0;
        segments.push_back({kind, begin, terminated ? end : sql.size(), terminated});
        codeStart = terminated ? end : sql.size();
        return codeStart;
    };
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        const bool wordBefore = i > 0 && isIdentifierChar(sql[i - 1]);
        // Only a q that does not end a word starts an alternative literal, and a character must
        // follow the quote to serve as delimiter.
        if ((c == u'q' || c == u'Q') && next == u'\'' && !wordBefore && i + 2 < sql.size()) {
            i = special(SqlSegment::String, i, endOfAlternativeQuote(sql, i));
        } else if (c == u'\'') {
            i = special(SqlSegment::String, i, endOfQuoted(sql, i, c));
        } else if (c == u'"') {
            i = special(SqlSegment::QuotedName, i, endOfQuoted(sql, i, c));
        } else if (c == u'-' && next == u'-') {
            qsizetype end = sql.indexOf(u'\n', i);
            // The newline stays in the following code, and a line comment is never unterminated.
            i = special(SqlSegment::LineComment, i, end < 0 ? sql.size() : end);
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = sql.indexOf(u"*/", i + 2);
            i = special(SqlSegment::BlockComment, i, close < 0 ? -1 : close + 2);
        } else {
            ++i;
        }
    }
    if (codeStart < sql.size())
        segments.push_back({SqlSegment::Code, codeStart, sql.size()});
    return segments;
}

} // namespace fb
