/*
 * Implements StockScreenTest. It builds the stock screen and the item picker over a stock database
 * and wires them to the recording receipt and invoice and to each other. Its helpers seed and show
 * the screen, drive searches and keys, and read back what the list holds. Every rebuild of the
 * stock snapshot through the links is counted, and a test's duringFill hook runs just before it.
 */
#include "tests/workplace/stock/StockScreenFixture.h"
#include "platform/db/Statement.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QApplication>
#include <QLineEdit>

using stocktest::StockDatabase;
using stocktest::StockLineSeed;

void StockScreenTest::SetUp()
{
    // The picker is made first because the screen's links take its pointer.
    picker = std::make_unique<TfrmFindTovar>();
    form = std::make_unique<TfrmAssortiment>(db.attachment());
    AssortimentLinks links;
    links.receipt = &receipt;
    links.invoice = &invoice;
    links.picker = picker.get();
    // Counts the rebuild, runs the test's hook inside it, then refills through the data
    // transaction.
    links.fillAssortiment = [this] {
        ++fills;
        if (duringFill)
            duringFill();
        StockDatabase::fillAssortiment(db.attachment(), dataTr);
    };
    form->setLinks(links);
    FindTovarLinks pickerLinks;
    // The picker searches through the screen itself: it sets the search text and runs the timer
    // handler at once, rather than waiting 500 ms.
    pickerLinks.searchStock = [this](const QString &text) {
        form->edtFindByName->setText(text);
        form->TimerFindTimer();
        return &form->list();
    };
    picker->setLinks(pickerLinks);
}

// The screen is dropped before the picker it points at.
void StockScreenTest::TearDown()
{
    form.reset();
    picker.reset();
}

StockLineSeed StockScreenTest::line(int id, const char *name, double balance, double price) { return stocktest::lineSeed(id, name, balance, price); }

void StockScreenTest::open(const QList<StockLineSeed> &seeds)
{
    db.addStockLines(seeds);
    // The data transaction is started before the first fill, which runs inside it.
    dataTr.start();
    StockDatabase::fillAssortiment(db.attachment(), dataTr);
    form->resize(900, 500);
    form->show();
    form->FormShow();
}

void StockScreenTest::search(const QString &text)
{
    form->edtFindByName->setText(text);
    form->TimerFindTimer();
}

void StockScreenTest::selectId(int id)
{
    const int row = form->list().rowOfId(id);
    ASSERT_GE(row, 0) << "stock line " << id << " is not listed";
    // The list row is mapped through the grid model, since the grid's row order may differ from
    // the list's.
    form->DBGridEh1->setCurrentRow(form->DBGridEh1->gridModel()->rowOfSourceRow(row));
}

void StockScreenTest::pressOnGrid(int key, const QString &text)
{
    // sendEvent delivers the key synchronously, with the given text as what was typed.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(form->DBGridEh1->view(), &press);
}

void StockScreenTest::pressOnEdit(int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(form->edtFindByName, &press);
}

QList<int> StockScreenTest::listedIds() const
{
    QList<int> ids;
    for (int r = 0; r < form->list().rowCount(); ++r)
        ids << form->list().value(r, "ID").toInt();
    // Sorted, so comparisons do not depend on the order of the list.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QVariant StockScreenTest::listed(int id, const QString &field) const { return form->list().value(form->list().rowOfId(id), field); }

QVariant StockScreenTest::scalar(const QString &sql)
{
    // Runs the query in its own transaction and commits it, apart from dataTr.
    fb::Transaction tr(db.attachment());
    tr.start();
    fb::Statement st(db.attachment(), tr, sql, fb::Statement::Parameters::None);
    const QVariant v = st.executeScalar();
    tr.commit();
    return v;
}
