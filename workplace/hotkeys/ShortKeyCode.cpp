/*
 * Turns key events into short-key codes, each a Windows virtual-key number plus Ctrl and Alt
 * flags, and turns codes back into text. virtualKeyOf tries the physical position of a
 * character-block key first. Next it tries the Qt key through virtualKeyOfQtKey, and last the
 * event text read as a Russian-layout letter. As a result, a letter combination gets the same code
 * whichever layout is active. shortKeyCode masks the virtual key and adds the flags, and
 * shortKeyText reads them back.
 */
#include "workplace/hotkeys/ShortKeyCode.h"

#include <QHash>
#include <QKeyEvent>

namespace hotkeys {

namespace {

// Windows virtual-key codes used below.
enum Vk : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
};

// Keys of the character block by position: xkb keycode (evdev code + 8) to the
// virtual key the same key has under a US layout.
const QHash<quint32, int> &keysByPosition()
{
    static const QHash<quint32, int> table = [] {
        QHash<quint32, int> t;
        // Assigns consecutive evdev codes from firstEvdev to the characters in order, and each
        // character's ASCII code serves as its virtual key.
        const auto row = [&t](int firstEvdev, const char *keys) {
            for (int i = 0; keys[i]; ++i)
                t.insert(quint32(firstEvdev + i + 8), keys[i]);
        };
        row(2, "1234567890");
        row(16, "QWERTYUIOP");
        row(30, "ASDFGHJKL");
        row(44, "ZXCVBNM");
        // Punctuation keys do not form one consecutive run, so each has its own pair.
        const std::pair<int, int> punctuation[] = {
            {12, VK_OEM_MINUS}, {13, VK_OEM_PLUS}, {26, VK_OEM_4},     {27, VK_OEM_6},      {39, VK_OEM_1}, {40, VK_OEM_7},
            {41, VK_OEM_3},     {43, VK_OEM_5},    {51, VK_OEM_COMMA}, {52, VK_OEM_PERIOD}, {53, VK_OEM_2},
        };
        for (const auto &[evdev, vk] : punctuation)
            t.insert(quint32(evdev + 8), vk);
        return t;
    }();
    return table;
}

// Cyrillic letters of the standard Russian layout to the Latin key they sit on.
int virtualKeyOfCyrillic(QChar letter)
{
    static const QString cyrillic = QStringLiteral("йцукенгшщзфывапролдячсмитьхъжэбюё");
    // Parallel to the string: the letter at index i sits on keys[i], so 'ц' at index 1 maps to
    // 'W'.
    static const int keys[] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P',      'A',      'S',      'D',      'F',          'G',           'H',     'J',
                               'K', 'L', 'Z', 'X', 'C', 'V', 'B', 'N', 'M', VK_OEM_4, VK_OEM_6, VK_OEM_1, VK_OEM_7, VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_3};
    // The letter is lowered first, so capitals as Qt reports them match too. A letter outside the
    // string gives 0.
    const qsizetype at = cyrillic.indexOf(letter.toLower());
    return at < 0 ? 0 : keys[at];
}

const QHash<int, int> &keysByQtKey()
{
    static const QHash<int, int> table = {
        {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Clear, VK_CLEAR},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Alt, VK_MENU},
        {Qt::Key_AltGr, VK_MENU},
        {Qt::Key_Pause, VK_PAUSE},
        {Qt::Key_CapsLock, VK_CAPITAL},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},
        {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Print, VK_SNAPSHOT},
        {Qt::Key_SysReq, VK_SNAPSHOT},
        {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_Meta, VK_LWIN},
        {Qt::Key_Super_L, VK_LWIN},
        {Qt::Key_Menu, VK_APPS},
        {Qt::Key_NumLock, VK_NUMLOCK},
        {Qt::Key_ScrollLock, VK_SCROLL},
        {Qt::Key_Semicolon, VK_OEM_1},
        {Qt::Key_Equal, VK_OEM_PLUS},
        {Qt::Key_Comma, VK_OEM_COMMA},
        {Qt::Key_Minus, VK_OEM_MINUS},
        {Qt::Key_Period, VK_OEM_PERIOD},
        {Qt::Key_Slash, VK_OEM_2},
        {Qt::Key_QuoteLeft, VK_OEM_3},
        {Qt::Key_BracketLeft, VK_OEM_4},
        {Qt::Key_Backslash, VK_OEM_5},
        {Qt::Key_BracketRight, VK_OEM_6},
        {Qt::Key_Apostrophe, VK_OEM_7},
    };
    return table;
}

const QHash<int, int> &keypadKeys()
{
    static const QHash<int, int> table = {
        {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
        {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
    };
    return table;
}

} // namespace

int virtualKeyOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Keypad keys get their own codes: keypad 7 gives VK_NUMPAD0 + 7, and keypad minus gives
    // VK_SUBTRACT, while the main minus falls through to VK_OEM_MINUS.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        // A keypad key that is not in the table falls through to the general rules below.
        if (const auto it = keypadKeys().constFind(qtKey); it != keypadKeys().cend())
            return *it;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // Qt's codes of these keys are the Windows ones
    // F1 to F24 are consecutive in both numberings, so F3 gives VK_F1 + 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    if (const auto it = keysByQtKey().constFind(qtKey); it != keysByQtKey().cend())
        return *it;
    // Any other key in the 16-bit range is treated as a character and looked up as a Cyrillic
    // letter; anything beyond that range gives 0.
    if (qtKey > 0 && qtKey <= 0xFFFF)
        return virtualKeyOfCyrillic(QChar(char16_t(qtKey)));
    return 0;
}

int virtualKeyOf(const QKeyEvent &event)
{
    // The keypad and the keys outside the character block go by their Qt key;
    // the character block by position, whatever the layout makes of it.
    if (!event.modifiers().testFlag(Qt::KeypadModifier)) {
        // A native scan code that is not in the table falls through to the Qt key.
        if (const auto it = keysByPosition().constFind(event.nativeScanCode()); it != keysByPosition().cend())
            return *it;
    }
    if (const int vk = virtualKeyOfQtKey(event.key(), event.modifiers()))
        return vk;
    const QString text = event.text();
    // The last resort is a single character of text, looked up as a Cyrillic letter.
    return text.size() == 1 ? virtualKeyOfCyrillic(text.front()) : 0;
}

bool isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return true;
    default: return false;
    }
}

int shortKeyCode(int virtualKey, Qt::KeyboardModifiers modifiers)
{
    // A value of 0 or less means no virtual key was found, and 0 stands for no combination, so no
    // flags are added to it.
    if (virtualKey <= 0)
        return 0;
    // Shift is not encoded, so Ctrl+Shift+S and Ctrl+S give the same code: the masked virtual key
    // of 'S' plus kCtrlFlag.
    int code = virtualKey & kKeyMask;
    if (modifiers.testFlag(Qt::ControlModifier))
        code += kCtrlFlag;
    if (modifiers.testFlag(Qt::AltModifier))
        code += kAltFlag;
    return code;
}

int shortKeyCode(const QKeyEvent &event) { return shortKeyCode(virtualKeyOf(event), event.modifiers()); }

QString shortKeyText(int code)
{
    QString text;
    // Flags are written in Ctrl, Alt order, so a code with both reads "Ctrl+Alt+…".
    if (code & kCtrlFlag)
        text += QStringLiteral("Ctrl+");
    if (code & kAltFlag)
        text += QStringLiteral("Alt+");
    const int key = code & kKeyMask;
    // Only digits, Latin letters and F1 to F12 get a name. Any other key leaves just the modifier
    // prefix, or an empty string when there is no prefix.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        text += QChar(key);
    else if (key >= VK_F1 && key <= VK_F1 + 11)
        text += QStringLiteral("F%1").arg(key - VK_F1 + 1);
    return text;
}

}
