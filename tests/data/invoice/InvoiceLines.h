#pragma once
#include "tests/support/dbtest/TestDatabase.h"

#include <QByteArray>
#include <functional>

namespace invoicetest {

// A file of numbered lines whose ids repeat, so that catalogue names come new, again,
// changed and without a name along the file; two trade names and a maker exist before it.
class NumberedLines
{
public:
    static constexpr int kDocument = 95;

    NumberedLines(int count, std::function<int(int line)> qnt = {});
    // Line `line` of the file becomes `xml` and stores nothing.
    NumberedLines &replaced(int line, QString xml);

    // The catalogue rows the file finds.
    static void seedNames(dbtest::TestDatabase &db);
    QByteArray file() const;
    // Every row of the file as one import stores it: the document, its stock lines and
    // the catalogue names, those the file does not name as they were.
    void expectStored(dbtest::TestDatabase &db) const;
    // Nothing of the file stored; the catalogue as seeded.
    static void expectNothingStored(dbtest::TestDatabase &db);

private:
    int count_;
    std::function<int(int line)> qnt_;
    int replacedLine_ = -1;
    QString replacedXml_;
};

// A document `doc` of `count` lines: line n has id doc * 1000 + n and quantity n + 1;
// line `badAt` is `bad` instead.
QByteArray documentFile(int doc, int count, int badAt = -1, const QString &bad = {});
// What is stored of document `doc`: its rows (0 or 1), its lines, their sums of QNT and
// QNT_BALANCE, the lowest and the highest line id.
QVariantList storedDocument(dbtest::TestDatabase &db, int doc);
// The same of documentFile(doc, count) stored once.
QVariantList wholeDocument(int doc, int count);
inline const QVariantList kNothingStored = {0, 0, 0, 0, 0, 0};

}
