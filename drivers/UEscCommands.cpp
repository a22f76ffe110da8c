/*
 * Reads and writes the ESC command file as a list of Name=Value lines. fromBytes decodes
 * Windows-1251 and splits the lines, value and setValue find a name through indexOfName, and
 * toBytes encodes the lines back through kkm::windows1251Lines. loadCommandFile and
 * saveCommandFile wrap these with QFile and the atomic replace. ParseByteCodes and lineWidth turn
 * stored values into printer bytes and widths.
 */
#include "drivers/UEscCommands.h"

#include "drivers/UDriverFiles.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/ProgramFolder.h"

#include <QFile>

namespace esc {

QString EscCommandFile(const QString &deviceName) { return sys::programFile(deviceName.trimmed() + QStringLiteral(".esc")); }

// Scans from the top and answers the first line whose text before its first "=" equals the name,
// ignoring case; lines without "=" never match, and blanks are not trimmed, so "Отрезка =3" does
// not match "Отрезка".
qsizetype TEscCommandList::indexOfName(const QString &name) const
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(lines[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TEscCommandList::value(const QString &name) const
{
    const qsizetype i = indexOfName(name);
    // Everything after the first "=" is the value, so "A=1=2" gives "1=2"; an absent name gives a
    // null string, which reads like an empty value.
    return i < 0 ? QString() : lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1);
}

void TEscCommandList::setValue(const QString &name, const QString &value)
{
    qsizetype i = indexOfName(name);
    if (value.isEmpty()) {
        // Removing shifts the later lines, so the search restarts after each removal until no line
        // of the name is left.
        for (; i >= 0; i = indexOfName(name))
            lines.removeAt(i);
    } else if (i >= 0) {
        // The line is rebuilt with the name as passed, so the stored spelling and case follow the
        // caller.
        lines[i] = name + QLatin1Char('=') + value;
    } else {
        lines.append(name + QLatin1Char('=') + value);
    }
}

TEscCommandList TEscCommandList::fromBytes(const QByteArray &bytes)
{
    // Lines end at CR LF, LF or CR; a last line without an end still counts.
    const QString text = sys::fromWindows1251(bytes);
    TEscCommandList list;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        // For the bytes "A\r\nB\n\nC" this yields "A", "B", "" and "C"; empty lines inside are
        // kept, and a final line end adds no empty line.
        list.lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        list.lines.append(text.mid(start));
    return list;
}

QByteArray TEscCommandList::toBytes() const { return kkm::windows1251Lines(lines); }

LoadResult loadCommandFile(const QString &path, TEscCommandList &list)
{
    QFile file(path);
    // On Missing or Unreadable the list keeps what it held before.
    if (!file.exists())
        return LoadResult::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LoadResult::Unreadable;
    list = TEscCommandList::fromBytes(bytes);
    return LoadResult::Loaded;
}

bool saveCommandFile(const QString &path, const TEscCommandList &list, QString *error) { return kkm::replaceFileAtomically(path, list.toBytes(), error); }

QByteArray ParseByteCodes(const QString &value)
{
    QByteArray bytes;
    // "27, 100,3" gives 27 100 3; "27,,3" and "27,300" give only 27; an empty value gives no
    // bytes.
    for (const QStringView field : QStringView(value).split(QLatin1Char(','))) {
        bool ok = false;
        const int code = field.trimmed().toInt(&ok);
        if (field.isEmpty() || !ok || code < 0 || code > 255)
            break;
        bytes.append(char(code));
    }
    return bytes;
}

int lineWidth(const QString &value, int defaultWidth)
{
    bool ok = false;
    const int width = value.trimmed().toInt(&ok);
    // "48" gives 48, "abc" or "2000" give the default, and "1" or "-5" give 2.
    return qMax(ok && width <= MaxLineWidth ? width : defaultWidth, 2);
}

}
