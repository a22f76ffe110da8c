/*
 * Builds the designer window over a report's template tree and edits that tree in place. Each tree
 * item stores the index path from the root node to its node, so actions resolve the path against
 * the template again instead of keeping node pointers. Every structural change rebuilds the whole
 * tree and reselects a path. Selecting an item fills the property table, and edits in its value
 * column go straight back to the node's attributes. New objects and bands go into the nearest page
 * or band above the selection.
 */
#include "platform/report/DesignerDialog.h"
#include "platform/report/Report.h"
#include "platform/report/UiHooks.h"
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// Item data role holding the node's path as a list of child indices from the root; the root item
// holds an empty list.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr double kStep = kUnitsPerMm; // one millimetre

// Shows "name (class)" for named nodes and only the class name otherwise.
QString nodeCaption(const Node &node)
{
    const QString name = node.name();
    return name.isEmpty() ? node.className() : QStringLiteral("%1 (%2)").arg(name, node.className());
}

// One add-menu entry: the kind to create, its caption and the prefix that uniqueName numbers.
struct KindChoice
{
    ObjectKind kind;
    const char *caption;
    const char *baseName;
};

// addObject also looks the kind up here for its name prefix, so a kind missing from this table
// gets no Name.
const KindChoice kObjects[] = {
    {ObjectKind::Text, "Текст", "Memo"},         {ObjectKind::Line, "Линия", "Line"},           {ObjectKind::Shape, "Рамка", "Shape"},
    {ObjectKind::Picture, "Рисунок", "Picture"}, {ObjectKind::Barcode, "Штрих-код", "BarCode"},
};

struct BandChoice
{
    BandKind kind;
    const char *caption;
    const char *baseName;
};

const BandChoice kBands[] = {
    {BandKind::ReportTitle, "Заголовок отчета", "ReportTitle"},
    {BandKind::PageHeader, "Верхний колонтитул", "PageHeader"},
    {BandKind::Header, "Заголовок данных", "Header"},
    {BandKind::MasterData, "Данные", "MasterData"},
    {BandKind::Footer, "Подвал данных", "Footer"},
    {BandKind::ReportSummary, "Подвал отчета", "ReportSummary"},
    {BandKind::PageFooter, "Нижний колонтитул", "PageFooter"},
};

} // namespace

DesignerDialog::DesignerDialog(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_tree(new QTreeWidget(this)), m_properties(new QTableWidget(0, 2, this)), m_variables(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowTitle(QStringLiteral("Дизайнер отчета"));
    resize(900, 650);
    // An empty template gets a page before the tree is built.
    if (report.reportTemplate().isEmpty())
        report.reportTemplate().addPage();

    m_tree->setObjectName(QStringLiteral("treeObjects"));
    m_tree->setHeaderHidden(true);
    m_properties->setObjectName(QStringLiteral("tblProperties"));
    m_properties->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
    m_properties->horizontalHeader()->setStretchLastSection(true);
    m_properties->verticalHeader()->hide();
    m_variables->setObjectName(QStringLiteral("lstVariables"));

    auto *bar = new QToolBar(this);
    auto *add = new QToolButton(bar);
    add->setObjectName(QStringLiteral("btnAdd"));
    add->setText(QStringLiteral("Добавить"));
    add->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(add);
    // Each lambda captures its kind by value, so each action adds its own kind.
    for (const auto &c : kObjects)
        menu->addAction(QString::fromUtf8(c.caption), this, [this, k = c.kind] { addObject(k); });
    menu->addSeparator();
    for (const auto &c : kBands)
        menu->addAction(QString::fromUtf8(c.caption), this, [this, k = c.kind] { addBand(k); });
    add->setMenu(menu);
    bar->addWidget(add);
    bar->addAction(QStringLiteral("Удалить"), this, &DesignerDialog::deleteCurrent)->setObjectName(QStringLiteral("actDelete"));
    bar->addAction(QStringLiteral("←"), this, [this] { moveCurrent(-kStep, 0); })->setObjectName(QStringLiteral("actLeft"));
    bar->addAction(QStringLiteral("→"), this, [this] { moveCurrent(kStep, 0); })->setObjectName(QStringLiteral("actRight"));
    bar->addAction(QStringLiteral("↑"), this, [this] { moveCurrent(0, -kStep); })->setObjectName(QStringLiteral("actUp"));
    bar->addAction(QStringLiteral("↓"), this, [this] { moveCurrent(0, kStep); })->setObjectName(QStringLiteral("actDown"));
    bar->addAction(QStringLiteral("Сохранить"), this, &DesignerDialog::save)->setObjectName(QStringLiteral("actSave"));
    bar->addAction(QStringLiteral("Закрыть"), this, &QDialog::accept)->setObjectName(QStringLiteral("actClose"));

    auto *split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(m_properties);
    split->addWidget(m_variables);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(split);

    // Each category is listed with its variable names indented beneath it, followed by each
    // dataset name in brackets.
    for (const auto &cat : report.variableCategories()) {
        m_variables->addItem(cat.name);
        for (const auto &v : cat.variables)
            m_variables->addItem(QStringLiteral("    ") + v);
    }
    for (const auto &ds : report.datasetNames())
        m_variables->addItem(QStringLiteral("[%1]").arg(ds));

    // rebuildTree, called last, selects the root item, which through this connection also fills
    // the property table.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &DesignerDialog::showProperties);
    connect(m_properties, &QTableWidget::cellChanged, this, &DesignerDialog::propertyEdited);
    rebuildTree();
}

// Follows one child index per level from the template's root; an empty path gives the root, and
// any index out of range gives null.
Node *DesignerDialog::resolve(const Path &path)
{
    Node *node = &m_report.reportTemplate().root();
    for (int i : path) {
        if (i < 0 || size_t(i) >= node->children().size())
            return nullptr;
        node = &node->children()[size_t(i)];
    }
    return node;
}

// Empty both when there is no current item and for the root item, which is why currentNode checks
// the item first.
DesignerDialog::Path DesignerDialog::currentPath() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    Path path;
    if (item)
        for (const QVariant &v : item->data(0, kPathRole).toList())
            path << v.toInt();
    return path;
}

Node *DesignerDialog::currentNode() { return m_tree->currentItem() ? resolve(currentPath()) : nullptr; }

// Recurses with the path extended by each child's index, so the second child of the node at {0}
// gets {0, 1}.
void DesignerDialog::addNodeItem(QTreeWidgetItem *parent, const Node &node, const Path &path)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, nodeCaption(node));
    QVariantList data;
    for (int i : path)
        data << i;
    item->setData(0, kPathRole, data);
    for (size_t i = 0; i < node.children().size(); ++i)
        addNodeItem(item, node.children()[i], Path(path) << int(i));
}

// Clearing destroys every item, so no item pointer may be kept across a rebuild. An index beyond
// an item's children is skipped, and the walk goes on from the same item.
void DesignerDialog::rebuildTree(const Path &select)
{
    m_tree->clear();
    addNodeItem(nullptr, m_report.reportTemplate().root(), {});
    m_tree->expandAll();
    QTreeWidgetItem *item = m_tree->topLevelItem(0);
    for (int i : select)
        if (item && i < item->childCount())
            item = item->child(i);
    m_tree->setCurrentItem(item);
}

void DesignerDialog::showProperties()
{
    // Stays set while the table is refilled, so the cellChanged signals raised by setItem are not
    // taken as user edits.
    m_filling = true;
    m_properties->setRowCount(0);
    if (const Node *node = currentNode()) {
        for (const auto &a : node->attributes()) {
            const int row = m_properties->rowCount();
            m_properties->insertRow(row);
            auto *name = new QTableWidgetItem(a.first);
            // Property names are read-only; only the value column can be edited.
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            m_properties->setItem(row, 0, name);
            m_properties->setItem(row, 1, new QTableWidgetItem(a.second));
        }
    }
    m_filling = false;
}

// Writes the value text into the attribute named in the same row. Only a Name change alters the
// caption, so only then is the item's text refreshed.
void DesignerDialog::propertyEdited(int row, int column)
{
    Node *node = currentNode();
    if (m_filling || column != 1 || !node)
        return;
    node->setAttr(m_properties->item(row, 0)->text(), m_properties->item(row, 1)->text());
    if (m_properties->item(row, 0)->text() == QLatin1String("Name"))
        m_tree->currentItem()->setText(0, nodeCaption(*node));
}

// Walks up to the nearest page, or band unless pagesOnly: for path {0, 2, 5} inside band 2 of page
// 0, objects get {0, 2} and bands {0}. Failing that, it takes the root's first page child, or
// appends a page and returns its index; the root itself is never returned.
DesignerDialog::Path DesignerDialog::containerPath(bool pagesOnly)
{
    Path path = currentPath();
    while (!path.isEmpty()) {
        const Node *n = resolve(path);
        if (n && (isPage(*n) || (!pagesOnly && bandKind(*n) != BandKind::None)))
            return path;
        path.removeLast();
    }
    const auto &children = m_report.reportTemplate().root().children();
    for (size_t i = 0; i < children.size(); ++i)
        if (isPage(children[i]))
            return {int(i)};
    m_report.reportTemplate().addPage();
    return {int(m_report.reportTemplate().root().children().size() - 1)};
}

QString DesignerDialog::uniqueName(const QString &base)
{
    // Tries base1, base2 and so on; this gives Memo2 when Memo1 exists anywhere under the root.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!m_report.reportTemplate().root().findByName(name))
            return name;
    }
}

void DesignerDialog::addObject(ObjectKind kind)
{
    const Path where = containerPath(false);
    Node obj(className(kind));
    for (const auto &c : kObjects)
        if (c.kind == kind)
            obj.setAttr(QStringLiteral("Name"), uniqueName(QString::fromLatin1(c.baseName)));
    obj.setAttr(QStringLiteral("Left"), QStringLiteral("0"));
    obj.setAttr(QStringLiteral("Top"), QStringLiteral("0"));
    // A line defaults to a horizontal segment 100 wide and 0 high; other kinds default to 120 by
    // 20.
    obj.setNumber(QStringLiteral("Width"), kind == ObjectKind::Line ? 100 : 120);
    obj.setNumber(QStringLiteral("Height"), kind == ObjectKind::Line ? 0 : 20);
    if (kind == ObjectKind::Text || kind == ObjectKind::Barcode) {
        obj.setAttr(QStringLiteral("Font.Name"), Template::defaultFontName());
        // A negative pixel height at 96 dpi from the point size: 10 points gives -13.
        obj.setNumber(QStringLiteral("Font.Height"), -qRound(Template::defaultFontSize() * 96 / 72));
        obj.setAttr(QStringLiteral("Text"), QString());
    }
    if (kind == ObjectKind::Barcode)
        obj.setAttr(QStringLiteral("BarType"), QStringLiteral("bcCodeEAN13"));
    // Resolved after containerPath, which may itself have appended a page.
    Node *parent = resolve(where);
    parent->append(std::move(obj));
    rebuildTree(Path(where) << int(parent->children().size() - 1));
}

// Stacks the new band 4 units below the lowest existing band's bottom: after a band at Top 0 with
// Height 22.67718, the next starts at 26.67718. On a page with no bands it starts at 0.
void DesignerDialog::addBand(BandKind kind)
{
    const Path where = containerPath(true);
    Node *page = resolve(where);
    double top = 0;
    for (const auto &c : page->children())
        if (bandKind(c) != BandKind::None)
            top = std::max(top, c.number(QStringLiteral("Top")) + c.number(QStringLiteral("Height")) + 4);
    Node band(className(kind));
    for (const auto &c : kBands)
        if (c.kind == kind)
            band.setAttr(QStringLiteral("Name"), uniqueName(QString::fromLatin1(c.baseName)));
    band.setNumber(QStringLiteral("Top"), top);
    band.setNumber(QStringLiteral("Height"), 22.67718);
    // Bound to the first dataset name, or to an empty name when the report has no datasets.
    if (kind == BandKind::MasterData)
        band.setAttr(QStringLiteral("DataSetName"), m_report.datasetNames().value(0));
    page->append(std::move(band));
    rebuildTree(Path(where) << int(page->children().size() - 1));
}

void DesignerDialog::deleteCurrent()
{
    Path path = currentPath();
    if (path.isEmpty())
        return; // the report itself stays
    const int index = path.takeLast();
    // Erases the node with its subtree by index from its parent, then selects the parent.
    Node *parent = resolve(path);
    parent->children().erase(parent->children().begin() + index);
    rebuildTree(path);
}

void DesignerDialog::moveCurrent(double dx, double dy)
{
    Node *node = currentNode();
    // Only nodes with a Left attribute move; both coordinates are clamped at 0, and the table is
    // refilled to show them.
    if (!node || !node->has(QStringLiteral("Left")))
        return;
    node->setNumber(QStringLiteral("Left"), std::max(0.0, node->number(QStringLiteral("Left")) + dx));
    node->setNumber(QStringLiteral("Top"), std::max(0.0, node->number(QStringLiteral("Top")) + dy));
    showProperties();
}

bool DesignerDialog::saveAs(const QString &path)
{
    if (m_report.saveToFile(path))
        return true;
    // On failure the report's last error is shown and false is returned.
    reportError(m_report.lastError());
    return false;
}

bool DesignerDialog::save()
{
    // With no file name yet, the user is asked for one, and fr3 is added as the suffix.
    // Cancelling, or accepting with no file, returns false with no message.
    QString path = m_report.fileName();
    if (path.isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("Сохранить отчет"), QString(), QStringLiteral("Отчет (*.fr3)"));
        dialog.setObjectName(QStringLiteral("dlgSaveReport"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("fr3"));
        if (runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().constFirst();
    }
    return saveAs(path);
}

} // namespace report
