#pragma once
// EscCommandFile: the ESC printer's command file, Name=Value lines in
// Windows-1251 separated by CR LF, next to the program, named after the device.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace esc {

// Keys of the command file, in the order the settings dialog writes them.
inline const QString KeyInit = QStringLiteral("Инициализация");
inline const QString KeyCodePage = QStringLiteral("Кодировка");
inline const QString KeyWideWidth = QStringLiteral("Ширина ленты с широким текстом");
inline const QString KeyNormalWidth = QStringLiteral("Ширина ленты с нормальным текстом");
inline const QString KeyCarriageReturn = QStringLiteral("Возврат каретки");
inline const QString KeyLineFeed = QStringLiteral("Перевод строки");
inline const QString KeyWideText = QStringLiteral("Широкий текст");
inline const QString KeyNormalText = QStringLiteral("Обычный текст");
inline const QString KeyCut = QStringLiteral("Отрезка");
inline const QString KeyBell = QStringLiteral("Звуковой сигнал");

inline const QString CodePageWindows = QStringLiteral("WIN1251");
inline const QString CodePageDos = QStringLiteral("DOS");

// The command file of a device: program folder + device name + ".esc".
QString EscCommandFile(const QString &deviceName);

// The lines of a command file, as loaded: a line's name is the text before its
// first "=", matched without regard to case; the first line of a name wins.
class TEscCommandList
{
public:
    QStringList lines;

    QString value(const QString &name) const;
    // Sets the first line of the name, appends a new one, or removes every line
    // of the name when value is empty.
    void setValue(const QString &name, const QString &value);

    static TEscCommandList fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

private:
    qsizetype indexOfName(const QString &name) const;
};

// Outcome of reading a command file.
enum class LoadResult {
    Loaded,
    Missing,
    Unreadable
};

// Replaces `list` with the file's lines when the file exists and reads.
LoadResult loadCommandFile(const QString &path, TEscCommandList &list);
// Writes the list, replacing the file atomically; false with `error` set on failure.
bool saveCommandFile(const QString &path, const TEscCommandList &list, QString *error);

// A byte list: decimal fields separated by ",", ending at the first field that
// is empty or no number from 0 to 255.
QByteArray ParseByteCodes(const QString &value);

// The widest line a command file may set.
constexpr int MaxLineWidth = 1000;

// A line width from its value: the default when it is no number or above
// MaxLineWidth, at least 2.
int lineWidth(const QString &value, int defaultWidth);

}
