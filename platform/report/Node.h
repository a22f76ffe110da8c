#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace report {

// One element of a template: its class name, its attributes in file order and
// its children. Everything a template holds is kept, known or not, so a
// loaded template saves back unchanged.
class Node
{
public:
    Node() = default;
    explicit Node(QString className) : m_className(std::move(className)) {}

    const QString &className() const { return m_className; }
    void setClassName(const QString &name) { m_className = name; }

    bool has(const QString &name) const;
    QString attr(const QString &name, const QString &fallback = {}) const;
    double number(const QString &name, double fallback = 0) const;
    int integer(const QString &name, int fallback = 0) const;
    void setAttr(const QString &name, const QString &value);
    void setNumber(const QString &name, double value);
    void removeAttr(const QString &name);
    const QList<QPair<QString, QString>> &attributes() const { return m_attributes; }

    QString name() const { return attr(QStringLiteral("Name")); }

    std::vector<Node> &children() { return m_children; }
    const std::vector<Node> &children() const { return m_children; }
    Node &append(Node child);

    // Depth-first search by the Name attribute.
    Node *findByName(const QString &name);

private:
    QString m_className;
    QList<QPair<QString, QString>> m_attributes;
    std::vector<Node> m_children;
};

// Report units of object positions and sizes: pixels at 96 dpi. Paper sizes
// and margins are in millimetres.
constexpr double kUnitsPerMm = 96.0 / 25.4;

} // namespace report
