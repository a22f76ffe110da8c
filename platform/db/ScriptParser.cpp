/*
 * Splits a script into statements by searching only the lexer's code segments for the current
 * terminator, so a terminator inside a string or comment never splits. Each match closes the
 * statement from start_ up to it. finish() drops blank pieces and SET NAMES, AUTODDL and SQL
 * DIALECT, applies SET TERM, and marks bare COMMIT and ROLLBACK. Text after the last terminator
 * becomes a final statement.
 */
#include "platform/db/ScriptParser.h"
#include "platform/db/Error.h"
#include "platform/db/SqlLexer.h"

namespace fb {
namespace {

class Splitter
{
public:
    explicit Splitter(const QString &script) : script_(script), segments_(SqlLexer::split(script)) {}

    std::vector<ScriptStatement> run()
    {
        for (const SqlSegment &segment : segments_) {
            // Any unclosed literal or comment aborts the whole parse and reports its 1-based line.
            if (!segment.terminated)
                throw Error(QStringLiteral("Незакрытая строка или комментарий в скрипте, строка %1").arg(lineOf(segment.begin) + 1));
            if (segment.kind == SqlSegment::Code)
                scanCode(segment);
        }
        // The end of the script closes a last statement that has no terminator.
        finish(script_.size());
        return std::move(statements_);
    }

private:
    void scanCode(const SqlSegment &segment)
    {
        qsizetype i = segment.begin;
        while (i < segment.end) {
            // Cutting the view at the segment end keeps a multi-character terminator from matching
            // across into the literal or comment that follows.
            const qsizetype at = QStringView(script_).mid(0, segment.end).indexOf(terminator_, i, Qt::CaseInsensitive);
            if (at < 0)
                return;
            finish(at);
            // A SET TERM just applied by finish() takes effect here, for the rest of this same
            // segment: after SET TERM ^ ; the search looks for ^.
            i = start_ = at + terminator_.size();
        }
    }

    // The statement from start_ to `end`, if it holds any code.
    void finish(qsizetype end)
    {
        std::vector<SqlSegment> parts;
        qsizetype firstCode = -1;
        // Statements come in order: the segments that end before this one are done.
        while (firstSegment_ < segments_.size() && segments_[firstSegment_].end <= start_)
            ++firstSegment_;
        for (std::size_t index = firstSegment_; index < segments_.size() && segments_[index].begin < end; ++index) {
            const SqlSegment &segment = segments_[index];
            // Each part is clipped to the statement and made relative to start_: a code segment
            // 0..50 with a statement 10..30 gives a part 0..20.
            const qsizetype b = qMax(segment.begin, start_), e = qMin(segment.end, end);
            if (b >= e)
                continue;
            parts.push_back({segment.kind, b - start_, e - start_});
            if (segment.kind == SqlSegment::Code && firstCode < 0) {
                const QStringView code = QStringView(script_).mid(b, e - b);
                const qsizetype offset = std::find_if(code.begin(), code.end(), [](QChar c) { return !c.isSpace(); }) - code.begin();
                if (offset < code.size())
                    firstCode = b + offset;
            }
        }
        if (firstCode < 0)
            return; // blanks and comments only
        const QString text = script_.mid(start_, end - start_).trimmed();
        const QString raw = script_.mid(start_, end - start_);
        const QStringList words = SqlLexer::leadingWords(raw, parts, 3);
        if (words.value(0) == u"SET" && words.value(1) == u"TERM") {
            setTerminator(raw, parts, firstCode);
            return;
        }
        if (words.value(0) == u"SET"
            && (words.value(1) == u"NAMES" || words.value(1) == u"AUTODDL" || (words.value(1) == u"SQL" && words.value(2) == u"DIALECT")))
            return;
        ScriptStatement statement;
        statement.sql = text;
        statement.line = lineOf(firstCode);
        // Only three words are asked for, so COMMIT and COMMIT WORK are bare, while COMMIT RETAIN
        // keeps the default kind.
        const bool bare = words.size() == 1 || (words.size() == 2 && words[1] == u"WORK");
        if (bare && words[0] == u"COMMIT")
            statement.kind = ScriptStatement::Commit;
        else if (bare && words[0] == u"ROLLBACK")
            statement.kind = ScriptStatement::Rollback;
        statements_.push_back(std::move(statement));
    }

    void setTerminator(const QString &raw, const std::vector<SqlSegment> &parts, qsizetype firstCode)
    {
        // "SET TERM ^" : what follows the two words, up to the first blank.
        QString rest;
        for (const SqlSegment &part : parts) {
            if (part.kind == SqlSegment::Code)
                rest += QStringView(raw).mid(part.begin, part.end - part.begin);
        }
        // The old terminator is already cut off: under ^, the statement SET TERM ; ^ has raw SET
        // TERM ; and gives the tokens SET, TERM and ;.
        const QStringList tokens = rest.simplified().split(u' ');
        if (tokens.size() < 3 || tokens[2].isEmpty())
            throw Error(QStringLiteral("Неверная команда SET TERM в скрипте, строка %1").arg(lineOf(firstCode) + 1));
        terminator_ = tokens[2];
    }

    // Offsets are asked for in order; the count goes on from the last one.
    int lineOf(qsizetype offset)
    {
        // An earlier offset restarts the count from the top of the script.
        if (offset < lineOffset_) {
            lineOffset_ = 0;
            lines_ = 0;
        }
        // Counting only the newlines since the last offset keeps the whole run linear; the result
        // is 0-based.
        lines_ += int(QStringView(script_).mid(lineOffset_, offset - lineOffset_).count(u'\n'));
        lineOffset_ = offset;
        return lines_;
    }

    const QString &script_;
    std::vector<SqlSegment> segments_;
    QString terminator_ = QStringLiteral(";");
    qsizetype start_ = 0;
    std::size_t firstSegment_ = 0;
    qsizetype lineOffset_ = 0;
    int lines_ = 0;
    std::vector<ScriptStatement> statements_;
};

} // namespace

std::vector<ScriptStatement> ScriptParser::parse(const QString &script) { return Splitter(script).run(); }

} // namespace fb
