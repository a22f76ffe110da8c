#pragma once
#include "workplace/model/ConfigSettings.h"

#include <QDate>

// A setting's value between DeskSettings and the text the settings store holds.
namespace configsettings {

inline constexpr const char *kDateFormat = "dd.MM.yyyy";
// The dates the form's date field takes.
inline const QDate kFirstDate(1752, 9, 14);
inline const QDate kLastDate(9999, 12, 31);

// Puts the stored text into the setting's field as the form's control takes it: a text
// that does not read, or an item out of the list, gives the default; numbers and dates
// are kept within the control's range.
void readText(DeskSettings &values, const Setting &setting, const QString &text, const QString &programFolder);

// The text the setting is stored as.
QString textOf(const DeskSettings &values, const Setting &setting);

}
