/*
 * Writes a one-sheet Excel 97-2003 file from cells collected in memory. workbookStream first
 * gathers the distinct strings, then writes the globals and the sheet as BIFF records, and finally
 * patches the sheet's stream offset into the globals once that offset is known. fileBytes wraps
 * that stream in a compound file laid out as header, one FAT sector, one directory sector, then
 * the stream's sectors from sector 2 on. Cells are written in the order they were added, not
 * sorted by row or column.
 */
#include "tests/support/xls/XlsWriter.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace xlstest {
namespace {

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

void putDouble(QByteArray &b, double v)
{
    quint64 bits;
    // The double's bits are copied as a 64-bit integer so its IEEE representation can be written
    // in little-endian order.
    std::memcpy(&bits, &v, sizeof bits);
    char c[8];
    qToLittleEndian(bits, c);
    b.append(c, 8);
}

void record(QByteArray &stream, quint16 type, const QByteArray &body)
{
    put16(stream, type);
    // The body length is a 16-bit field, so one record body holds at most 65535 bytes.
    put16(stream, quint16(body.size()));
    stream += body;
}

// XLUnicodeString with a 16-bit count, always UTF-16LE.
QByteArray unicodeString(const QString &text)
{
    QByteArray b;
    // The count is in UTF-16 code units and the 0x01 flag byte marks the characters as
    // uncompressed 16-bit.
    put16(b, quint16(text.size()));
    b.append('\x01');
    for (const QChar ch : text)
        put16(b, ch.unicode());
    return b;
}

QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600);
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    return b;
}

// A cell XF of number format `format`.
QByteArray xf(quint16 format)
{
    QByteArray b;
    put16(b, 0); // font
    put16(b, format);
    put16(b, 0x0001); // locked, cell XF
    // Zeros fill the rest of the record body after font, format and flags.
    b.append(QByteArray(14, '\0'));
    return b;
}

constexpr quint16 kDateFormat = 164;
constexpr quint16 kXfGeneral = 0;
// Indices into the XF records in the order workbookStream writes them: the first (format 0) and
// the second (kDateFormat).
constexpr quint16 kXfDate = 1;

// Day 1899-12-30 is serial 0, so 1900-01-01 gives 2 and each later day adds one.
double serialOf(const QDate &date) { return double(QDate(1899, 12, 30).daysTo(date)); }

QByteArray cellHead(const WrittenCell &c, quint16 xfIndex)
{
    QByteArray b;
    put16(b, c.row);
    put16(b, c.column);
    put16(b, xfIndex);
    return b;
}

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;

// Builds one 128-byte directory entry: the UTF-16 name with its terminator padded to 64 bytes,
// then the name length in bytes, for example 22 for "Workbook" (8 characters plus terminator,
// times 2), type, colour, siblings, child, zeroed class and times, start sector and size.
QByteArray dirEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e;
    for (const QChar ch : name)
        put16(e, ch.unicode());
    put16(e, 0);
    e.append(QByteArray(64 - e.size(), '\0'));
    // An unused entry has an empty name and a length of 0 rather than 2.
    put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    e.append(char(type));
    e.append(char(1));   // black
    put32(e, kNoStream); // left sibling
    put32(e, kNoStream); // right sibling
    put32(e, child);
    e.append(QByteArray(16 + 4 + 16, '\0')); // class id, state bits, times
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
}

}

// The column is the value's index in `values`; every other kind of value, Blank included, becomes
// a cell, so only an empty QString leaves a gap.
void XlsWriter::addRow(quint16 row, const QList<CellValue> &values)
{
    for (qsizetype c = 0; c < values.size(); ++c) {
        const auto *text = std::get_if<QString>(&values[c]);
        if (text && text->isEmpty())
            continue;
        add(row, quint16(c), values[c]);
    }
}

QByteArray XlsWriter::workbookStream() const
{
    // strings holds each distinct text once, in first-appearance order, while stringCells counts
    // every text cell; the SST needs both totals, and each LABELSST cell later refers to its text
    // by index in this list.
    QStringList strings;
    quint32 stringCells = 0;
    for (const WrittenCell &c : cells_) {
        if (const auto *text = std::get_if<QString>(&c.value)) {
            ++stringCells;
            if (!strings.contains(*text))
                strings.append(*text);
        }
    }

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    {
        QByteArray b;
        put16(b, 0);
        record(globals, 0x0022, b); // DATEMODE 1900
    }
    {
        QByteArray b;
        put16(b, kDateFormat);
        b += unicodeString(QStringLiteral("DD.MM.YYYY"));
        record(globals, 0x041E, b);
    }
    // Record order in the globals follows the header's list: BOF, DATEMODE, FORMAT, the two XFs,
    // BOUNDSHEET, SST, EOF.
    record(globals, 0x00E0, xf(0));
    record(globals, 0x00E0, xf(kDateFormat));
    // Remembered so the BOUNDSHEET's first body field can be overwritten once the globals' final
    // size is known.
    const qsizetype boundSheetAt = globals.size();
    {
        QByteArray b;
        put32(b, 0); // stream offset of the sheet's BOF, set below
        put16(b, 0);
        const QString name = QStringLiteral("Лист1");
        // The sheet name uses an 8-bit character count followed by the uncompressed flag.
        b.append(char(name.size()));
        b.append('\x01');
        for (const QChar ch : name)
            put16(b, ch.unicode());
        record(globals, 0x0085, b);
    }
    {
        QByteArray b;
        put32(b, stringCells);
        put32(b, quint32(strings.size()));
        for (const QString &s : strings)
            b += unicodeString(s);
        // The SST body must fit one record, since texts are never split into continuation records.
        Q_ASSERT(b.size() <= 8224); // no CONTINUE records written
        record(globals, 0x00FC, b);
    }
    record(globals, 0x000A, {});

    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    {
        // The dimensions are one past the highest row and column used; with no cells both are 0.
        quint32 rows = 0;
        quint16 columns = 0;
        for (const WrittenCell &c : cells_) {
            rows = qMax<quint32>(rows, c.row + 1u);
            columns = qMax<quint16>(columns, quint16(c.column + 1));
        }
        QByteArray b;
        put32(b, 0);
        put32(b, rows);
        put16(b, 0);
        put16(b, columns);
        put16(b, 0);
        record(sheet, 0x0200, b);
    }
    for (const WrittenCell &c : cells_) {
        if (const auto *text = std::get_if<QString>(&c.value)) {
            QByteArray b = cellHead(c, kXfGeneral);
            put32(b, quint32(strings.indexOf(*text)));
            record(sheet, 0x00FD, b);
        } else if (const auto *number = std::get_if<Number>(&c.value)) {
            QByteArray b = cellHead(c, kXfGeneral);
            putDouble(b, number->value);
            record(sheet, 0x0203, b);
        } else if (const auto *rk = std::get_if<Rk>(&c.value)) {
            QByteArray b = cellHead(c, kXfGeneral);
            // The value is shifted left by two over the flag bits, so only its low 30 bits are
            // kept.
            put32(b, (quint32(rk->value) << 2) | 0x2); // integer, not divided by 100
            record(sheet, 0x027E, b);
        } else if (const auto *date = std::get_if<QDate>(&c.value)) {
            QByteArray b = cellHead(c, kXfDate);
            putDouble(b, serialOf(*date));
            record(sheet, 0x0203, b);
        } else {
            // Blank, the only remaining alternative, gets a record with the cell head alone.
            record(sheet, 0x0201, cellHead(c, kXfGeneral));
        }
    }
    record(sheet, 0x000A, {});

    // The sheet's BOF sits right after the globals in the stream, so the globals' size is its
    // offset; +4 skips the record's type and length to reach the body.
    char offset[4];
    qToLittleEndian(quint32(globals.size()), offset);
    globals.replace(boundSheetAt + 4, 4, offset, 4);
    return globals + sheet;
}

QByteArray XlsWriter::fileBytes() const
{
    QByteArray stream = workbookStream();
    const quint32 streamSize = quint32(stream.size());
    // Streams under the 4096-byte cut-off would belong to the mini stream; pad
    // the sector data so the stream itself can stay small and still be in FAT sectors.
    const int streamSectors = int((qMax<quint32>(streamSize, 4096) + kSector - 1) / kSector);
    // Zero padding after the EOF record fills the last sector, and at least 4096 bytes (8 sectors)
    // in all.
    stream.append(QByteArray(streamSectors * kSector - stream.size(), '\0'));
    // One FAT sector holds 128 entries, two of which describe the FAT and directory sectors, so
    // the stream may span at most 126 sectors.
    Q_ASSERT(streamSectors + 2 <= kSector / 4);

    // The header fills exactly 512 bytes: signature, zeroed class id, version and sector-size
    // fields, the counts and start sectors, and 109 DIFAT slots of which only the first is used.
    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9); // 512-byte sectors
    put16(header, 6); // 64-byte mini sectors
    header.append(QByteArray(6, '\0'));
    put32(header, 0); // directory sectors (version 3)
    put32(header, 1); // FAT sectors
    put32(header, 1); // first directory sector
    put32(header, 0);
    put32(header, 4096);
    put32(header, kEndOfChain); // no mini FAT
    put32(header, 0);
    put32(header, kEndOfChain); // no DIFAT sectors
    put32(header, 0);
    put32(header, 0); // DIFAT[0]: the FAT is sector 0
    for (int i = 1; i < 109; ++i)
        put32(header, kFreeSector);

    QByteArray fat;
    // Entry 0 marks sector 0 as the FAT itself; entry 1 ends the directory's one-sector chain.
    put32(fat, kFatSector);
    put32(fat, kEndOfChain);
    for (int s = 0; s < streamSectors; ++s)
        put32(fat, s + 1 == streamSectors ? kEndOfChain : quint32(2 + s + 1));
    while (fat.size() < kSector)
        put32(fat, kFreeSector);

    QByteArray dir;
    dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    // The declared size is the padded length, at least 4096, which keeps the stream out of the
    // mini stream so it is read from ordinary FAT sectors starting at sector 2.
    dir += dirEntry(QStringLiteral("Workbook"), 2, kNoStream, 2, qMax<quint32>(streamSize, 4096));
    // Two empty entries fill the directory sector to its four 128-byte slots.
    dir += dirEntry(QString(), 0, kNoStream, 0, 0);
    dir += dirEntry(QString(), 0, kNoStream, 0, 0);
    return header + fat + dir + stream;
}

// Returns false when the file cannot be opened or when fewer bytes are written than the whole
// file.
bool XlsWriter::save(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = fileBytes();
    return file.write(bytes) == bytes.size();
}

}
