#pragma once
#include <QAction>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "platform/grid/WinColor.h"

namespace grid {

// A button inside the cells of a column; it runs the action bound to it.
struct CellButton
{
    QString actionName;
    QPointer<QAction> action;
};

enum class FooterKind {
    None,
    Sum,
    Text
};

struct Footer
{
    FooterKind kind = FooterKind::None;
    QString text; // for FooterKind::Text
};

// How a screen declares one grid column.
struct Column
{
    QString fieldName;
    QString title;         // "|" splits it over title rows; equal upper parts span
    QString displayFormat; // "#,##0.00", "dd.mm.yyyy hh:nn", ...
    int width = 64;
    bool visible = true;
    bool readOnly = false;
    Qt::Alignment alignment;          // empty: numbers right, the rest left
    std::optional<QFont> font;        // empty: the grid font
    int fontColor = kWinColorDefault; // Windows colour; default: the grid font colour
    bool checkBoxes = false;          // integer or boolean flags shown as check boxes
    bool verticalTitle = false;
    Footer footer;
    QList<CellButton> buttons;
    QStringList pickList; // choices offered by the cell editor

    // The title's last level ("Документ|Дата" gives "Дата").
    QString leafTitle() const { return title.section('|', -1); }

    // What differs from the factory's column, in a chain on its result:
    // grid::column("QNT_SALE", "Кол-во", 70).editable().formatted("0.00").
    Column editable() &&
    {
        readOnly = false;
        return std::move(*this);
    }
    Column formatted(const QString &format) &&
    {
        displayFormat = format;
        return std::move(*this);
    }
    Column aligned(Qt::Alignment align) &&
    {
        alignment = align;
        return std::move(*this);
    }
    Column withCheckBoxes() &&
    {
        checkBoxes = true;
        return std::move(*this);
    }
};

// The factory of the screens' columns: a read-only column of a field with its title
// and width.
inline Column column(const QString &field, const QString &title, int width = 64)
{
    Column c;
    c.fieldName = field;
    c.title = title;
    c.width = width;
    c.readOnly = true;
    return c;
}

}
