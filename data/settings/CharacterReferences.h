#pragma once
#include <QString>

namespace settingsxml {

// Characters that Windows-1251 lacks, kept as XML character references
// ("&#10003;") where text is stored in that code page: the settings file and
// the settings table keep them alike, and nothing becomes "?" or 0x1A.

bool isWindows1251Character(char32_t c);

// Every character Windows-1251 lacks written as "&#N;".
QString withCharacterReferences(const QString &text);

// The references to characters Windows-1251 lacks turned back into the
// characters; any other "&#...;" stays as it is.
QString resolveCharacterReferences(const QString &text);

}
