/*
 * Builds a goods table model shaped like a dataset model for the grid tests: each of the four
 * columns gives its field name, metatype and display width through the grid header roles, and rows
 * cycle through five product names, with the price, quantity and flag computed from the row
 * number.
 */
#pragma once
#include <QStandardItemModel>

#include "platform/grid/FieldInfo.h"

// A small table model with named, typed fields, as a dataset model gives them.
inline QStandardItemModel *makeGoodsModel(QObject *parent, int rows = 5)
{
    auto *model = new QStandardItemModel(rows, 4, parent);
    const char *names[] = {"NAME", "PRICE", "QUANT", "IS_VITAL"};
    const int types[] = {QMetaType::QString, QMetaType::Double, QMetaType::Int, QMetaType::Int};
    for (int c = 0; c < 4; ++c) {
        model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(names[c]), grid::FieldNameRole);
        model->setHeaderData(c, Qt::Horizontal, types[c], grid::FieldTypeRole);
        model->setHeaderData(c, Qt::Horizontal, c == 0 ? 30 : 10, grid::FieldDisplayWidthRole);
    }
    const char *goods[] = {"Цитрамон", "аспирин", "Бинт", "Анальгин", "валидол"};
    for (int r = 0; r < rows; ++r) {
        model->setData(model->index(r, 0), QString::fromUtf8(goods[r % 5]), Qt::EditRole);
        model->setData(model->index(r, 1), 10.5 * (r + 1), Qt::EditRole);
        // For rows 0 to 4 QUANT is 0, 2, 4, 1, 3 and IS_VITAL is 0, 1, 0, 1, 0.
        model->setData(model->index(r, 2), (r * 7) % 5, Qt::EditRole);
        model->setData(model->index(r, 3), r % 2, Qt::EditRole);
    }
    return model;
}
