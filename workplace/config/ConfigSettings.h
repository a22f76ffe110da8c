#pragma once
#include <QList>
#include <QString>

// The settings of the settings form: section, key, default and the control that
// holds the value, in the order SaveSettings writes them.
namespace configsettings {

enum class Section { DBParams, Internet, Obmen, Discounts, Devices, Params, Check };

// How a control holds the text of the store.
enum class Kind {
    Text,             // line edits and file fields
    Flag,             // check box; checked when the text is "1"
    FlagUnlessZero,   // check box; checked unless the text is "0"
    Index,            // list; the item index as decimal text
    Whole,            // whole number
    WholeOfDecimal,   // read as a decimal number, written truncated
    Date,             // dd.mm.yyyy
    Color,            // Windows colour value
    PayType,          // payment-type name chosen from a list
};

struct Setting
{
    Section section;
    QString key;
    QString defaultValue;   // "{program}" stands for the program folder + "/"
    const char *control;
    Kind kind;
    bool connection = false;   // loaded only when the form is created
};

// Section name as stored: per-workstation sections end with the computer name.
QString sectionName(Section section, const QString &computerName);

// Every setting in the order of SaveSettings (the order of LoadSettings too,
// without the connection settings).
const QList<Setting> &all();

// The default with the program folder filled in.
QString defaultOf(const Setting &setting, const QString &programFolder);

// The built-in operator password of the register: the default of "Пароль кассира".
inline constexpr const char *kDefaultKKMPassword = "30";

}
