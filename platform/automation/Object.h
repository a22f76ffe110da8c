#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>

namespace automation {

// Raised by an automation object: an unknown member or a fault of the server.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
};

// A late-bound automation object: members are reached by name only.
// Every method answers an integer code, 0 meaning success.
class Object
{
public:
    virtual ~Object() = default;
    virtual void setProperty(const QString &name, const QVariant &value) = 0;
    virtual QVariant property(const QString &name) = 0;
    virtual int call(const QString &method, const QVariantList &args = {}) = 0;
};

using ObjectPtr = std::unique_ptr<Object>;

}
