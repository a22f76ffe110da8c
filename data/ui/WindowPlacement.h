#pragma once
#include <QString>

class QWidget;
class SettingsStore;

namespace placement {

// A window's left, top, width and height in a settings section, under the keys
// "Левая_позиция", "Верхняя_позиция", "Ширина" and "Высота". A missing value, or
// one that is not an integer, keeps the window's current one.
void restore(const SettingsStore &settings, const QString &section, QWidget &window);
void save(SettingsStore &settings, const QString &section, const QWidget &window);

}
