/*
 * Keeps the automation server factories under lower-cased identifiers in one process-wide
 * registry, which createObject uses to make new server objects.
 */
#include "platform/automation/Registry.h"
#include "platform/automation/emulators/Emulators.h"

namespace automation {

Registry &Registry::instance()
{
    // The registry is built once, on first use. The emulators are added only when the variable is
    // exactly "1".
    static Registry registry = [] {
        Registry r;
        if (qEnvironmentVariable("KVIRON_DEVICE_EMULATORS") == QLatin1String("1"))
            emulators::registerAll(r);
        return r;
    }();
    return registry;
}

// An identifier already present, in any letter case, has its factory replaced.
void Registry::add(const QString &progId, Factory factory) { m_factories.insert(progId.toLower(), std::move(factory)); }

void Registry::remove(const QString &progId) { m_factories.remove(progId.toLower()); }

bool Registry::contains(const QString &progId) const { return m_factories.contains(progId.toLower()); }

ObjectPtr Registry::create(const QString &progId) const
{
    const auto it = m_factories.constFind(progId.toLower());
    // Each create runs the factory again, so every caller gets an object of its own.
    return it == m_factories.cend() ? nullptr : (*it)();
}

ObjectPtr createObject(const QString &progId) { return Registry::instance().create(progId); }

}
