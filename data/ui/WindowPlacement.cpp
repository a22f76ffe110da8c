/*
 * Writes a window's geometry as four decimal strings into a settings section and reads it back,
 * with each value falling back to the window's current one.
 */
#include "data/ui/WindowPlacement.h"
#include "data/settings/SettingsStore.h"

#include <QWidget>

namespace {

const QString kLeft = QStringLiteral("Левая_позиция");
const QString kTop = QStringLiteral("Верхняя_позиция");
const QString kWidth = QStringLiteral("Ширина");
const QString kHeight = QStringLiteral("Высота");

int readInt(const SettingsStore &settings, const QString &section, const QString &key, int current)
{
    bool ok = false;
    // The current value serves as the default text, and any text that fails toInt, such as "abc",
    // also yields the current value.
    const int value = settings.GetParam(section, key, QString::number(current)).toInt(&ok);
    return ok ? value : current;
}

} // namespace

void placement::restore(const SettingsStore &settings, const QString &section, QWidget &window)
{
    const QRect g = window.geometry();
    const int left = readInt(settings, section, kLeft, g.x());
    const int top = readInt(settings, section, kTop, g.y());
    const int width = readInt(settings, section, kWidth, g.width());
    const int height = readInt(settings, section, kHeight, g.height());
    // All four values are applied in one call, without being clamped to any screen.
    window.setGeometry(left, top, width, height);
}

void placement::save(SettingsStore &settings, const QString &section, const QWidget &window)
{
    const QRect g = window.geometry();
    settings.SetParam(section, kLeft, QString::number(g.x()));
    settings.SetParam(section, kTop, QString::number(g.y()));
    settings.SetParam(section, kWidth, QString::number(g.width()));
    settings.SetParam(section, kHeight, QString::number(g.height()));
}
