#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace report {

// What an expression can see while it is evaluated.
class Scope
{
public:
    virtual ~Scope() = default;
    virtual QVariant field(const QString &dataset, const QString &field) = 0;
    // A variable or built-in name (Date, Page#, ...).
    virtual QVariant name(const QString &name) = 0;
    virtual QVariant call(const QString &function, const QVariantList &args) = 0;
    // Runs each once per row of a band's (or dataset's) rows, with that row current.
    virtual void forEachRow(const QString &bandOrDataset, const std::function<void()> &each) = 0;
};

// A parsed expression of a template: fields <Dataset."FIELD"> or
// Dataset."FIELD", variables <Name> or Name, numbers, 'strings', + - * /,
// parentheses, SUM/COUNT/MIN/MAX/AVG aggregates and function calls.
class Expression
{
public:
    struct Term;
    static Expression parse(const QString &text);
    bool isValid() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    QVariant evaluate(Scope &scope) const;

private:
    std::shared_ptr<const Term> m_root;
    QString m_error;
};

// Expands every [expression] of an object's text; a format applies to each value.
using ValueFormatter = std::function<QString(const QVariant &)>;
QString expandText(const QString &text, Scope &scope, const ValueFormatter &format);
// The value when the whole text is a single [expression], for typed exports.
QVariant singleValue(const QString &text, Scope &scope, bool *isSingle);

} // namespace report
