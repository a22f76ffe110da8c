/*
 * Parses template expressions into a tree of immutable Terms and evaluates that tree against a
 * Scope, which supplies fields, names, functions and row iteration. Parser works by recursive
 * descent: expr handles + and -, product handles * and /, unary handles a leading minus and
 * primary handles literals, parentheses, references and calls, so * binds tighter than + and both
 * are left-associative. Limits on length, nesting and operation count stop runaway input, and the
 * first error is kept while the parser jumps to the end. expandText and singleValue find the
 * top-level [ ... ] parts of object text and evaluate each one, either as a plain name or through
 * Expression::parse.
 */
#include "platform/report/Expression.h"
#include <QList>
#include <cmath>

namespace report {

// Literal uses value, Field uses text as the dataset and field as the field, Name and Call use
// text, Negate has one arg and Binary has two with the operator in text; a default Term is a
// Literal with an invalid value.
struct Expression::Term
{
    enum Kind {
        Literal,
        Field,
        Name,
        Call,
        Negate,
        Binary
    } kind = Literal;
    QVariant value;
    QString text; // field dataset, name, function, or operator
    QString field;
    // Children are held by shared pointer, so copies of an Expression reuse the same tree.
    QList<std::shared_ptr<const Term>> args;
};

namespace {

using TermPtr = std::shared_ptr<const Expression::Term>;
using Term = Expression::Term;

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::Long: return true;
    default: return false;
    }
}

// Other values are read from their trimmed text with a comma taken as the decimal point, e.g. '
// 1,5 ' gives 1.5; text that is not a number gives 0.
double toNumber(const QVariant &v)
{
    if (isNumeric(v))
        return v.toDouble();
    QString s = v.toString().trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s.toDouble();
}

// Bounds of one expression, so a damaged template cannot exhaust the stack.
constexpr qsizetype kMaxExpressionLength = 10000;
constexpr int kMaxNesting = 64; // parentheses, signs and calls inside each other
constexpr int kMaxOperations = 1000;

// Parser holds a reference to the text, so it must not outlive the string it was built from; pos
// is the next unread character.
class Parser
{
public:
    explicit Parser(const QString &text) : s(text) {}

    TermPtr parseAll()
    {
        if (s.size() > kMaxExpressionLength) {
            fail(QStringLiteral("выражение длиннее %1 символов").arg(kMaxExpressionLength));
            // Overlong input is refused before any parsing, giving an empty literal with the error
            // set.
            return make(Term{});
        }
        TermPtr t = expr();
        skip();
        // Anything left over after a complete expression, e.g. the ) in 1+2), is an error.
        if (pos < s.size())
            fail(QStringLiteral("лишний текст: %1").arg(s.mid(pos)));
        return t;
    }
    QString error;

private:
    const QString &s;
    qsizetype pos = 0;
    int nesting = 0;
    int operations = 0;

    // One level of nesting for its scope; false beyond the limit.
    class Nested
    {
    public:
        // Nested counts a level when it is built and gives it back when it is destroyed, so every
        // return path unwinds the count.
        explicit Nested(Parser &p) : m_p(p)
        {
            if (++m_p.nesting > kMaxNesting)
                m_p.fail(QStringLiteral("вложенность выражения глубже %1 уровней").arg(kMaxNesting));
        }
        ~Nested() { --m_p.nesting; }
        bool ok() const { return m_p.nesting <= kMaxNesting; }

    private:
        Parser &m_p;
    };

    void fail(const QString &why)
    {
        // Only the first error is kept; moving pos to the end makes every later take and loop find
        // nothing, so the descent unwinds.
        if (error.isEmpty())
            error = why;
        pos = s.size();
    }
    void skip()
    {
        while (pos < s.size() && s[pos].isSpace())
            ++pos;
    }
    bool take(QChar c)
    {
        // Blanks are skipped before the character is tested, so spacing between tokens does not
        // matter.
        skip();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    static TermPtr make(Term t) { return std::make_shared<const Term>(std::move(t)); }
    TermPtr binary(const QString &op, TermPtr a, TermPtr b)
    {
        // Passing the limit sets the error, but the term is still built, so the tree stays whole
        // while parse reports it invalid.
        if (++operations > kMaxOperations)
            fail(QStringLiteral("в выражении больше %1 действий").arg(kMaxOperations));
        Term t;
        t.kind = Term::Binary;
        t.text = op;
        t.args = {std::move(a), std::move(b)};
        return make(std::move(t));
    }

    TermPtr expr()
    {
        TermPtr left = product();
        // Each pass folds into left, which makes chains left-associative: 8-3-2 is (8-3)-2 = 3.
        for (;;) {
            if (take(QLatin1Char('+')))
                left = binary(QStringLiteral("+"), left, product());
            else if (take(QLatin1Char('-')))
                left = binary(QStringLiteral("-"), left, product());
            else
                return left;
        }
    }
    TermPtr product()
    {
        TermPtr left = unary();
        for (;;) {
            if (take(QLatin1Char('*')))
                left = binary(QStringLiteral("*"), left, unary());
            else if (take(QLatin1Char('/')))
                left = binary(QStringLiteral("/"), left, unary());
            else
                return left;
        }
    }
    TermPtr unary()
    {
        // Each leading minus adds one Negate and one nesting level, e.g. --5 gives
        // Negate(Negate(5)) = 5.
        if (take(QLatin1Char('-'))) {
            const Nested level(*this);
            if (!level.ok())
                return make(Term{});
            Term t;
            t.kind = Term::Negate;
            t.args = {unary()};
            return make(std::move(t));
        }
        return primary();
    }
    // A reference: Dataset."FIELD" or a plain name.
    static TermPtr reference(const QString &ref)
    {
        Term t;
        // For Items."QTY" the dot is at 5, the dataset is Items and the field is the 3 characters
        // between the quotes; with no dataset before the dot, or no closing quote, the text
        // becomes a Name.
        const qsizetype dot = ref.indexOf(QLatin1String(".\""));
        if (dot > 0 && ref.endsWith(QLatin1Char('"'))) {
            t.kind = Term::Field;
            t.text = ref.left(dot).trimmed();
            t.field = ref.mid(dot + 2, ref.size() - dot - 3);
        } else {
            t.kind = Term::Name;
            t.text = ref.trimmed();
        }
        return make(std::move(t));
    }
    TermPtr primary()
    {
        skip();
        if (pos >= s.size()) {
            fail(QStringLiteral("выражение оборвано"));
            return make(Term{});
        }
        const QChar c = s[pos];
        if (c == QLatin1Char('(')) {
            ++pos;
            const Nested level(*this);
            if (!level.ok())
                return make(Term{});
            TermPtr t = expr();
            if (!take(QLatin1Char(')')))
                fail(QStringLiteral("нет закрывающей скобки"));
            return t;
        }
        if (c == QLatin1Char('\'')) {
            QString out;
            ++pos;
            for (;;) {
                if (pos >= s.size()) {
                    fail(QStringLiteral("незакрытая строка"));
                    break;
                }
                // Inside a string two quotes stand for one, e.g. 'it''s' gives it's; a single
                // quote ends the string.
                if (s[pos] == QLatin1Char('\'')) {
                    if (pos + 1 < s.size() && s[pos + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                out += s[pos++];
            }
            Term t;
            t.value = out;
            return make(std::move(t));
        }
        if (c.isDigit()) {
            const qsizetype start = pos;
            while (pos < s.size() && (s[pos].isDigit() || s[pos] == QLatin1Char('.')))
                ++pos;
            Term t;
            t.value = s.mid(start, pos - start).toDouble();
            return make(std::move(t));
        }
        if (c == QLatin1Char('<')) {
            // Everything up to the next > is taken as the reference, so blanks and operators may
            // appear inside <...>.
            const qsizetype end = s.indexOf(QLatin1Char('>'), pos);
            if (end < 0) {
                fail(QStringLiteral("нет закрывающей '>'"));
                return make(Term{});
            }
            TermPtr t = reference(s.mid(pos + 1, end - pos - 1));
            pos = end + 1;
            return t;
        }
        // A dataset name may hold blanks: Товары в чеке."TRADE_NAME".
        const qsizetype dot = s.indexOf(QLatin1String(".\""), pos);
        // The bare Dataset."FIELD" form is taken only when the text before the dot has no
        // operator, parenthesis, comma or quote and a closing quote follows; otherwise parsing
        // falls through to a plain word.
        if (dot > pos) {
            const QString head = s.mid(pos, dot - pos);
            const bool plain = std::none_of(head.begin(), head.end(), [](QChar ch) { return QStringLiteral("+-*/(),<>'").contains(ch); });
            const qsizetype close = s.indexOf(QLatin1Char('"'), dot + 2);
            if (plain && close > 0) {
                TermPtr t = reference(s.mid(pos, close + 1 - pos));
                pos = close + 1;
                return t;
            }
        }
        const qsizetype start = pos;
        // A word may hold letters, digits, _, # and dots, so a name such as Page# reads as one
        // word.
        while (pos < s.size() && (s[pos].isLetterOrNumber() || s[pos] == QLatin1Char('_') || s[pos] == QLatin1Char('#') || s[pos] == QLatin1Char('.')))
            ++pos;
        if (pos == start) {
            fail(QStringLiteral("непонятный символ '%1'").arg(c));
            return make(Term{});
        }
        const QString word = s.mid(start, pos - start);
        // A word directly followed by ( is a call; an immediate ) gives a call with no arguments,
        // otherwise comma-separated expressions are read.
        if (take(QLatin1Char('('))) {
            const Nested level(*this);
            if (!level.ok())
                return make(Term{});
            Term t;
            t.kind = Term::Call;
            t.text = word;
            if (!take(QLatin1Char(')'))) {
                do
                    t.args.append(expr());
                while (take(QLatin1Char(',')));
                if (!take(QLatin1Char(')')))
                    fail(QStringLiteral("нет закрывающей скобки"));
            }
            return make(std::move(t));
        }
        return reference(word);
    }
};

// The band or dataset an aggregate walks: its second argument, else the
// first dataset its expression names.
QString aggregateSource(const Term &call)
{
    // E.g. SUM(<Items."PRICE">*2) walks Items, SUM(x, MasterData1) walks MasterData1, and with no
    // field anywhere the source is empty.
    if (call.args.size() > 1 && call.args[1]->kind == Term::Name)
        return call.args[1]->text;
    std::function<QString(const Term &)> firstDataset = [&](const Term &t) -> QString {
        if (t.kind == Term::Field)
            return t.text;
        for (const auto &a : t.args)
            if (QString d = firstDataset(*a); !d.isEmpty())
                return d;
        return {};
    };
    return call.args.isEmpty() ? QString() : firstDataset(*call.args[0]);
}

QVariant evaluateTerm(const Term &t, Scope &scope);

QVariant aggregate(const Term &t, Scope &scope)
{
    const QString fn = t.text.toUpper();
    if (fn == QLatin1String("COUNT")) {
        // COUNT takes a bare name in its first argument as the source, e.g. COUNT(MasterData1),
        // and otherwise finds it like the other aggregates; COUNT() passes an empty source.
        const QString source = t.args.isEmpty() ? QString() : t.args[0]->kind == Term::Name ? t.args[0]->text : aggregateSource(t);
        int n = 0;
        scope.forEachRow(source, [&] { ++n; });
        return n;
    }
    if (t.args.isEmpty())
        return {};
    double sum = 0, best = 0;
    int n = 0;
    // The first argument is evaluated once per row with that row current; the first row sets best,
    // and a later row replaces it when smaller for MIN, or larger for the others.
    scope.forEachRow(aggregateSource(t), [&] {
        const double v = toNumber(evaluateTerm(*t.args[0], scope));
        sum += v;
        if (n == 0 || (fn == QLatin1String("MIN") ? v < best : v > best))
            best = v;
        ++n;
    });
    // Over no rows SUM gives 0, AVG gives 0.0, and MIN or MAX give an invalid value.
    if (fn == QLatin1String("SUM"))
        return sum;
    if (fn == QLatin1String("AVG"))
        return n ? sum / n : 0.0;
    return n ? QVariant(best) : QVariant();
}

QVariant evaluateTerm(const Term &t, Scope &scope)
{
    switch (t.kind) {
    case Term::Literal: return t.value;
    case Term::Field: return scope.field(t.text, t.field);
    case Term::Name: return scope.name(t.text);
    case Term::Negate: return -toNumber(evaluateTerm(*t.args[0], scope));
    case Term::Call: {
        // Aggregate names match in any letter case and are handled here; any other call gets its
        // evaluated arguments and goes to the Scope.
        static const QStringList aggregates{QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("MIN"), QStringLiteral("MAX"),
                                            QStringLiteral("AVG")};
        if (aggregates.contains(t.text.toUpper()))
            return aggregate(t, scope);
        QVariantList args;
        for (const auto &a : t.args)
            args.append(evaluateTerm(*a, scope));
        return scope.call(t.text, args);
    }
    case Term::Binary: {
        const QVariant a = evaluateTerm(*t.args[0], scope);
        const QVariant b = evaluateTerm(*t.args[1], scope);
        const QChar op = t.text.at(0);
        // + joins text only when one side is a string and neither side is numeric: 'a'+'b' gives
        // ab, but 'a'+1 gives 1, because 'a' reads as 0.
        if (op == QLatin1Char('+') && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) && !(isNumeric(a) || isNumeric(b)))
            return a.toString() + b.toString();
        const double x = toNumber(a), y = toNumber(b);
        switch (op.unicode()) {
        case '+': return x + y;
        case '-': return x - y;
        case '*': return x * y;
        // Only / reaches the default; dividing by zero gives an invalid value, not infinity.
        default: return y == 0 ? QVariant() : QVariant(x / y);
        }
    }
    }
    return {};
}

// Calls each for every top-level [ ... ] of text with the inner text;
// plain for the text between them.
template <typename Plain, typename Inner>
void scanBrackets(const QString &text, Plain plain, Inner inner)
{
    // E.g. for Sum: [SUM([x])] rub this calls plain('Sum: '), inner('SUM([x])') and plain(' rub').
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            plain(text.mid(i));
            return;
        }
        int depth = 0;
        bool quoted = false;
        qsizetype close = -1;
        // Depth counts nested brackets from the opening one, and a single quote toggles quoting,
        // so brackets inside 'strings' are not counted.
        for (qsizetype j = open; j < text.size(); ++j) {
            const QChar c = text[j];
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            else if (!quoted && c == QLatin1Char('['))
                ++depth;
            else if (!quoted && c == QLatin1Char(']') && --depth == 0) {
                close = j;
                break;
            }
        }
        // An unmatched [ leaves the rest of the text, bracket included, as plain text.
        if (close < 0) {
            plain(text.mid(i));
            return;
        }
        plain(text.mid(i, open - i));
        inner(text.mid(open + 1, close - open - 1));
        i = close + 1;
    }
}

// A bracket holding only a name (blanks allowed): a variable or built-in.
bool isPlainName(const QString &inner)
{
    // Such text bypasses the parser, so a name with blanks is looked up whole after trimming.
    return !inner.trimmed().isEmpty() && std::none_of(inner.begin(), inner.end(), [](QChar ch) { return QStringLiteral("+-*/(),<>'\"").contains(ch); });
}

QVariant evaluateInner(const QString &inner, Scope &scope)
{
    if (isPlainName(inner))
        return scope.name(inner.trimmed());
    const Expression e = Expression::parse(inner);
    // Text that fails to parse gives an invalid value, which the caller still formats.
    return e.isValid() ? e.evaluate(scope) : QVariant();
}

} // namespace

Expression Expression::parse(const QString &text)
{
    Parser p(text);
    Expression e;
    e.m_root = p.parseAll();
    e.m_error = p.error;
    return e;
}

// Evaluation needs a root and no parse error; otherwise the result is an invalid value.
QVariant Expression::evaluate(Scope &scope) const { return m_root && isValid() ? evaluateTerm(*m_root, scope) : QVariant(); }

QString expandText(const QString &text, Scope &scope, const ValueFormatter &format)
{
    QString out;
    scanBrackets(
        text, [&](const QString &plain) { out += plain; }, [&](const QString &inner) { out += format(evaluateInner(inner, scope)); });
    return out;
}

QVariant singleValue(const QString &text, Scope &scope, bool *isSingle)
{
    const QString t = text.trimmed();
    *isSingle = t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) && t.count(QLatin1Char('[')) == 1;
    return *isSingle ? evaluateInner(t.mid(1, t.size() - 2), scope) : QVariant();
}

} // namespace report
