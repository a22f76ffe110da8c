#pragma once
#include "workplace/model/DeskSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

// The settings of the settings form: section, key, default, the field of DeskSettings
// and the control that hold the value, in the order SaveSettings writes them.
namespace configsettings {

enum class Section {
    DBParams,
    Internet,
    Obmen,
    Discounts,
    Devices,
    Params,
    Check
};

// How a value is stored as text.
enum class Kind {
    Text,           // line edits and file fields
    Flag,           // check box; checked when the text is "1"
    FlagUnlessZero, // check box; checked unless the text is "0"
    Index,          // list; the item index as decimal text
    Whole,          // whole number
    WholeOfDecimal, // read as a decimal number, written truncated
    Date,           // dd.mm.yyyy
    Color,          // Windows colour value
    PayType,        // payment-type name chosen from a list
};

// One of the four pay buttons' types (DeskSettings::payTypes).
struct PayTypeSlot
{
    int index;
};

// Where DeskSettings holds the value. An Index setting on a text field holds the
// chosen item's text.
using Field = std::variant<QString DeskSettings::*, bool DeskSettings::*, int DeskSettings::*, QDate DeskSettings::*, PayTypeSlot>;

struct Setting
{
    Section section;
    QString key;
    QString defaultValue; // "{program}" stands for the program folder + "/"
    const char *control;
    Kind kind;
    Field field;
    const QStringList &(*choices)() = nullptr; // Index: the list's items
    int maximum = 0;                           // Whole, WholeOfDecimal: the range from 0
    bool connection = false;                   // loaded only when the model is made
};

// Section name as stored: per-workstation sections end with the computer name.
QString sectionName(Section section, const QString &computerName);

// Every setting in the order of SaveSettings (the order of LoadSettings too,
// without the connection settings).
const QList<Setting> &all();

// The default with the program folder filled in.
QString defaultOf(const Setting &setting, const QString &programFolder);

// The items of the lists.
const QStringList &kkmTypes();
const QStringList &comPorts();
const QStringList &baudRates();
const QStringList &expiryPeriods();

// The built-in operator password of the register: the default of "Пароль кассира".
inline constexpr const char *kDefaultKKMPassword = "30";

}
