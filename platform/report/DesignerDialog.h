#pragma once
#include "platform/report/Template.h"
#include <QDialog>
#include <QList>

class QTreeWidget;
class QTreeWidgetItem;
class QTableWidget;
class QListWidget;

namespace report {

class Report;

// The modest designer: an object tree, a property editor, add, delete and
// move objects, save. It lists variable names and datasets, never values.
class DesignerDialog : public QDialog
{
    Q_OBJECT
public:
    DesignerDialog(Report &report, QWidget *parent = nullptr);

    // The node of the tree's current item; null for none.
    Node *currentNode();
    // Adds an object (or band) of kind to the current page or band.
    void addObject(ObjectKind kind);
    void addBand(BandKind kind);
    void deleteCurrent();
    // Moves the current object by dx, dy report units.
    void moveCurrent(double dx, double dy);
    bool save();
    bool saveAs(const QString &path);

private:
    using Path = QList<int>;
    Node *resolve(const Path &path);
    void rebuildTree(const Path &select = {});
    void addNodeItem(QTreeWidgetItem *parent, const Node &node, const Path &path);
    void showProperties();
    void propertyEdited(int row, int column);
    Path currentPath() const;
    // The page or band that receives new objects.
    Path containerPath(bool pagesOnly);
    QString uniqueName(const QString &base);

    Report &m_report;
    QTreeWidget *m_tree;
    QTableWidget *m_properties;
    QListWidget *m_variables;
    bool m_filling = false;
};

} // namespace report
