#pragma once
#include "tests/workplace/stock/RecordingSinks.h"
#include "tests/data/stock/fixture/StockFixture.h"
#include "workplace/stock/UFormAssortiment.h"
#include "workplace/stock/UFormFindTovar.h"

#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"

#include <QKeyEvent>
#include <gtest/gtest.h>
#include <memory>

// The stock screen over a seeded database, shown, with recording receipt and invoice.
class StockScreenTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Seeds the stock lines, rebuilds the snapshot and shows the screen.
    void open(const QList<stocktest::StockLineSeed> &seeds);
    static stocktest::StockLineSeed line(int id, const char *name, double balance = 1, double price = 100);

    void search(const QString &text); // as the receipt's typed-name entry does
    void selectId(int id);            // makes the row of that stock line current
    void pressOnGrid(int key, const QString &text = {});
    void pressOnEdit(int key, const QString &text = {});
    QList<int> listedIds() const;
    QVariant listed(int id, const QString &field) const;
    QVariant scalar(const QString &sql);

    stocktest::StockDatabase db;
    fb::Transaction dataTr{db.attachment()}; // the data module's Tr
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    RecordingReceipt receipt;
    RecordingInvoice invoice;
    std::unique_ptr<TfrmFindTovar> picker;
    std::unique_ptr<TfrmAssortiment> form;
    int fills = 0;
    std::function<void()> duringFill; // runs inside the snapshot rebuild
};
