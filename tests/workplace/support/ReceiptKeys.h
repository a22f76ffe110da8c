#pragma once
#include "workplace/receipt/UFormCheck.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"

#include <QLineEdit>

#include <QString>
#include <QTest>

namespace receiptkeys {

// Types a barcode into the receipt grid as a scanner does: the first character opens
// the floating edit, the rest goes into it, Enter ends it. False when no edit opened.
inline bool scan(TfrmCheck &check, const QString &barcode)
{
    auto *view = check.DBGridEh1->view();
    view->setFocus();
    QTest::keyClicks(view, barcode.left(1));
    if (!check.FloatingEdit)
        return false;
    QTest::keyClicks(check.FloatingEdit, barcode.mid(1));
    QTest::keyClick(check.FloatingEdit, Qt::Key_Return);
    return true;
}

}
