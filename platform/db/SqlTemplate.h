#pragma once
#include <QHash>
#include <QString>
#include <vector>

namespace fb {

// SQL text with optional named conditions and macros, expanded before it is prepared.
//   @WHERE@  becomes "where (c1) and (c2)" for the conditions switched on, else nothing;
//   @AND@    becomes "and (c1) and (c2)", else nothing;
//   @NAME@   becomes the text of macro NAME.
// Markers inside literals and comments stay. Conditions and macros take program-chosen
// SQL only: user input always goes in as a parameter (:NAME) of that SQL.
class SqlTemplate
{
public:
    explicit SqlTemplate(const QString &text = {}) : text_(text) {}

    void setText(const QString &text) { text_ = text; }
    const QString &text() const { return text_; }

    void setMacro(const QString &name, const QString &sql);
    void addCondition(const QString &name, const QString &sql, bool enabled = false);
    void setConditionEnabled(const QString &name, bool enabled); // unknown name: fb::Error
    bool isConditionEnabled(const QString &name) const;
    void disableConditions();

    // Throws fb::Error for a marker that names no macro.
    QString expand() const;

private:
    struct Condition
    {
        QString name;
        QString sql;
        bool enabled;
    };
    QString conditionText(const QString &keyword) const;
    int indexOfCondition(const QString &name) const;

    QString text_;
    QHash<QString, QString> macros_;
    std::vector<Condition> conditions_;
};

} // namespace fb
