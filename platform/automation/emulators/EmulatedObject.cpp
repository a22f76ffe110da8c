/*
 * Keeps an emulated object's properties and methods in hashes keyed by the lowercased name, so any
 * casing reaches the same member. Derived emulators declare their members when constructed;
 * afterwards setProperty, property and call look the name up, apply a planned fault taken from the
 * device, run the writer, reader or method, and add a journal entry on the device. The last result
 * code is shared state that call sets and the ResultCode reader returns.
 */
#include "platform/automation/emulators/EmulatedObject.h"

namespace automation::emulators {

EmulatedObject::EmulatedObject(Device &device) : m_device(device)
{
    // Declared here so every emulator answers ResultCode with the code of the last call or of a
    // write that used setLastCode.
    declareReader(QStringLiteral("ResultCode"), [this] { return m_lastCode; });
}

void EmulatedObject::declare(const QString &name, const QVariant &initial) { m_values.insert(name.toLower(), initial); }

void EmulatedObject::declareReader(const QString &name, Reader reader) { m_readers.insert(name.toLower(), std::move(reader)); }

void EmulatedObject::declareWriter(const QString &name, const QVariant &initial, Writer writer)
{
    declare(name, initial);
    m_writers.insert(name.toLower(), std::move(writer));
}

void EmulatedObject::declareMethod(const QString &name, Method method) { m_methods.insert(name.toLower(), std::move(method)); }

QVariant EmulatedObject::value(const QString &name) const { return m_values.value(name.toLower()); }

void EmulatedObject::assign(const QString &name, const QVariant &v) { m_values.insert(name.toLower(), v); }

void EmulatedObject::raisePlannedFault(const QString &name)
{
    if (m_device.takeFault(name, false))
        throw Error(QStringLiteral("Сбой сервера в %1").arg(name));
}

void EmulatedObject::setProperty(const QString &name, const QVariant &v)
{
    const QString key = name.toLower();
    if (!m_values.contains(key))
        throw Error(QStringLiteral("Неизвестное свойство %1").arg(name));
    // Runs after the name check, so an unknown name throws that error and is not tested for a
    // planned fault.
    raisePlannedFault(name);
    if (const auto writer = m_writers.constFind(key); writer != m_writers.cend())
        (*writer)(v);
    else
        m_values.insert(key, v);
    // The journal records the value as written, even when a writer stores something else.
    m_device.journal().add({JournalEntry::Write, name, v, 0});
}

QVariant EmulatedObject::property(const QString &name)
{
    const QString key = name.toLower();
    const auto reader = m_readers.constFind(key);
    if (reader == m_readers.cend() && !m_values.contains(key))
        throw Error(QStringLiteral("Неизвестное свойство %1").arg(name));
    raisePlannedFault(name);
    // A reader takes precedence over a stored value of the same name.
    const QVariant v = reader != m_readers.cend() ? (*reader)() : m_values.value(key);
    m_device.journal().add({JournalEntry::Read, name, v, 0});
    return v;
}

int EmulatedObject::call(const QString &method, const QVariantList &)
{
    const auto it = m_methods.constFind(method.toLower());
    if (it == m_methods.cend())
        throw Error(QStringLiteral("Неизвестный метод %1").arg(method));
    int code = 0;
    if (const auto fault = m_device.takeFault(method, true)) {
        code = fault->code;
        if (fault->raise) {
            // A raising fault is journaled before the throw but leaves the last result code
            // unchanged; a non-raising fault returns its code without running the method body.
            m_device.journal().add({JournalEntry::Call, method, {}, code});
            throw Error(QStringLiteral("Сбой сервера в %1").arg(method));
        }
    } else {
        code = (*it)();
    }
    m_lastCode = code;
    m_device.journal().add({JournalEntry::Call, method, {}, code});
    return code;
}

}
