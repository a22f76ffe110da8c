#pragma once
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QApplication>
#include <QString>
#include <QTest>

namespace gridkeys {

// A key to a widget, then the queued calls it made: a cell editor commits and
// closes on one.
inline void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
}

// Latin characters by their keys; Cyrillic ones as text with no key code.
inline void type(QWidget *target, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(target, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// F2 on the field's cell of a source row: the editor it opened, or null.
inline QWidget *openEditor(grid::DataGrid *grid, int sourceRow, const QString &field)
{
    grid::GridView *view = grid->view();
    const QModelIndex cell = view->model()->index(grid->gridModel()->rowOfSourceRow(sourceRow), grid->columnOfField(field));
    view->setCurrentIndex(cell);
    QTest::keyClick(view, Qt::Key_F2);
    return view->indexWidget(cell);
}

// Typed over the cell's text and posted with Enter, as a user edits a cell; false
// when no editor opened.
inline bool typeInto(grid::DataGrid *grid, int sourceRow, const QString &field, const QString &text)
{
    QWidget *editor = openEditor(grid, sourceRow, field);
    if (!editor)
        return false;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    type(editor, text);
    press(editor, Qt::Key_Return);
    return true;
}

}
