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

}
