#pragma once
#include <QAction>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

#include "WinColor.h"

namespace grid {

// A button inside the cells of a column; it runs the action bound to it.
struct CellButton {
    QString actionName;
    QPointer<QAction> action;
};

enum class FooterKind { None, Sum, Text };

struct Footer {
    FooterKind kind = FooterKind::None;
    QString text;  // for FooterKind::Text
};

// How a screen declares one grid column.
struct Column {
    QString fieldName;
    QString title;             // "|" splits it over title rows; equal upper parts span
    QString displayFormat;     // "#,##0.00", "dd.mm.yyyy hh:nn", ...
    int width = 64;
    bool visible = true;
    bool readOnly = false;
    Qt::Alignment alignment;   // empty: numbers right, the rest left
    std::optional<QFont> font; // empty: the grid font
    int fontColor = kWinColorDefault;  // Windows colour; default: the grid font colour
    bool checkBoxes = false;   // integer or boolean flags shown as check boxes
    bool verticalTitle = false;
    Footer footer;
    QList<CellButton> buttons;
    QStringList pickList;      // choices offered by the cell editor

    // The title's last level ("Документ|Дата" gives "Дата").
    QString leafTitle() const { return title.section('|', -1); }

    // A read-only column of a field; the title is UTF-8 text.
    static Column readOnlyOf(const char *field, const char *title, int width = 64)
    {
        Column c;
        c.fieldName = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.readOnly = true;
        return c;
    }
};

}
