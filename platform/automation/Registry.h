#pragma once
#include "platform/automation/Object.h"
#include <QHash>
#include <functional>

namespace automation {

// Automation servers by programmatic identifier (compared without regard to case).
class Registry
{
public:
    using Factory = std::function<ObjectPtr()>;

    // The process-wide registry. On first use it holds the device emulators
    // when KVIRON_DEVICE_EMULATORS=1, and nothing otherwise.
    static Registry &instance();

    void add(const QString &progId, Factory factory);
    void remove(const QString &progId);
    bool contains(const QString &progId) const;
    // A new object, or nullptr when no server is registered under progId.
    ObjectPtr create(const QString &progId) const;

private:
    QHash<QString, Factory> m_factories;
};

// Registry::instance().create(progId).
ObjectPtr createObject(const QString &progId);

}
