/*
 * Lookups are linear scans over the attributes in file order, and setAttr never adds a second
 * attribute of the same name.
 */
#include "platform/report/Node.h"

namespace report {

bool Node::has(const QString &name) const
{
    for (const auto &a : m_attributes)
        if (a.first == name)
            return true;
    return false;
}

QString Node::attr(const QString &name, const QString &fallback) const
{
    for (const auto &a : m_attributes)
        if (a.first == name)
            return a.second;
    return fallback;
}

double Node::number(const QString &name, double fallback) const
{
    bool ok = false;
    // A missing attribute, or text that is not a number, gives fallback.
    const double v = attr(name).toDouble(&ok);
    return ok ? v : fallback;
}

int Node::integer(const QString &name, int fallback) const
{
    bool ok = false;
    const int v = attr(name).toInt(&ok);
    return ok ? v : fallback;
}

void Node::setAttr(const QString &name, const QString &value)
{
    // An existing attribute keeps its place and changes only its value; a new one goes at the end,
    // so saving keeps the file order.
    for (auto &a : m_attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    m_attributes.append({name, value});
}

// Written with 12 significant digits, e.g. 37.795275590551 is stored as 37.7952755906.
void Node::setNumber(const QString &name, double value) { setAttr(name, QString::number(value, 'g', 12)); }

void Node::removeAttr(const QString &name)
{
    m_attributes.removeIf([&](const auto &a) { return a.first == name; });
}

Node &Node::append(Node child)
{
    m_children.push_back(std::move(child));
    // The returned reference lasts only until the next append, which may move the vector's
    // elements.
    return m_children.back();
}

Node *Node::findByName(const QString &name)
{
    // The search is pre-order, so this node is tested before its children and the first match
    // wins.
    if (this->name() == name)
        return this;
    for (auto &c : m_children)
        if (Node *n = c.findByName(name))
            return n;
    return nullptr;
}

} // namespace report
