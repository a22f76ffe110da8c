#pragma once
#include "platform/automation/Object.h"
#include "platform/automation/emulators/Device.h"
#include <QHash>
#include <functional>

namespace automation::emulators {

// An automation object over an emulated device: properties held by name
// (without regard to case), methods dispatched by name, every access journaled
// on the device, planned faults applied to calls.
class EmulatedObject : public Object
{
public:
    void setProperty(const QString &name, const QVariant &value) override;
    QVariant property(const QString &name) override;
    int call(const QString &method, const QVariantList &args = {}) override;

protected:
    explicit EmulatedObject(Device &device);

    using Method = std::function<int()>;
    using Reader = std::function<QVariant()>;
    using Writer = std::function<void(const QVariant &)>;
    // A property with its value before anything is written.
    void declare(const QString &name, const QVariant &initial);
    // A property whose reads are computed.
    void declareReader(const QString &name, Reader reader);
    // A property whose writes the device acts on (it stores what it keeps with assign).
    void declareWriter(const QString &name, const QVariant &initial, Writer writer);
    void declareMethod(const QString &name, Method method);

    // Current value of a property (no journal entry).
    QVariant value(const QString &name) const;
    double number(const QString &name) const { return value(name).toDouble(); }
    int integer(const QString &name) const { return value(name).toInt(); }
    // Sets a property as the server does (no journal entry).
    void assign(const QString &name, const QVariant &v);

    int lastCode() const { return m_lastCode; }
    // The result code of a property write the device refused or accepted.
    void setLastCode(int code) { m_lastCode = code; }
    // Text for a result code, shown through the description property.
    virtual QString describe(int code) const = 0;

private:
    // A planned fault hitting this read or write raises.
    void raisePlannedFault(const QString &name);

    Device &m_device;
    QHash<QString, QVariant> m_values;
    QHash<QString, Reader> m_readers;
    QHash<QString, Writer> m_writers;
    QHash<QString, Method> m_methods;
    int m_lastCode = 0;
};

}
