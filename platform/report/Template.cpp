/*
 * Maps the class names of an .fr3 element tree to band and object kinds and back, and translates
 * alignment names. A template is kept as a Node tree rooted at a TfrxReport element. Loading first
 * resets to an empty report and adopts the parsed tree only when the file passes the size check,
 * parses and has a TfrxReport root. Saving goes through QSaveFile, so the old file stays until the
 * commit. Pages are the root's direct TfrxReportPage children, collected anew on each call, while
 * data objects are searched through the whole tree.
 */
#include "platform/report/Template.h"
#include "platform/report/Fr3Format.h"
#include "platform/sys/XmlLimits.h"
#include <QFile>
#include <QSaveFile>
#include <QHash>
#include <functional>

namespace report {

namespace {

const QHash<QString, BandKind> &bandClasses()
{
    // Built once, on the first call, and shared by bandKind and className(BandKind).
    static const QHash<QString, BandKind> map{
        {QStringLiteral("TfrxReportTitle"), BandKind::ReportTitle}, {QStringLiteral("TfrxPageHeader"), BandKind::PageHeader},
        {QStringLiteral("TfrxHeader"), BandKind::Header},           {QStringLiteral("TfrxMasterData"), BandKind::MasterData},
        {QStringLiteral("TfrxFooter"), BandKind::Footer},           {QStringLiteral("TfrxReportSummary"), BandKind::ReportSummary},
        {QStringLiteral("TfrxPageFooter"), BandKind::PageFooter},
    };
    return map;
}

const QHash<QString, ObjectKind> &objectClasses()
{
    static const QHash<QString, ObjectKind> map{
        {QStringLiteral("TfrxMemoView"), ObjectKind::Text},       {QStringLiteral("TfrxSysMemoView"), ObjectKind::Text},
        {QStringLiteral("TfrxLineView"), ObjectKind::Line},       {QStringLiteral("TfrxShapeView"), ObjectKind::Shape},
        {QStringLiteral("TfrxPictureView"), ObjectKind::Picture}, {QStringLiteral("TfrxBarCodeView"), ObjectKind::Barcode},
    };
    return map;
}

} // namespace

// An unknown class name gives None, which is how callers tell that a node is not a band.
BandKind bandKind(const Node &node) { return bandClasses().value(node.className(), BandKind::None); }

ObjectKind objectKind(const Node &node)
{
    const auto kind = objectClasses().value(node.className(), ObjectKind::None);
    if (kind != ObjectKind::None)
        return kind;
    // Connection and query components of any data-access family.
    const QString &c = node.className();
    // Data-access classes of any family are matched by their Tfrx prefix and their Database or
    // Query suffix. The names className writes, such as TfrxFIBQuery, therefore read back as the
    // same kind.
    if (c.startsWith(QLatin1String("Tfrx")) && c.endsWith(QLatin1String("Database")))
        return ObjectKind::Database;
    if (c.startsWith(QLatin1String("Tfrx")) && c.endsWith(QLatin1String("Query")))
        return ObjectKind::Query;
    return ObjectKind::None;
}

bool isPage(const Node &node) { return node.className() == QLatin1String("TfrxReportPage"); }

HAlign hAlignFromName(const QString &v)
{
    if (v == QLatin1String("haRight"))
        return HAlign::Right;
    if (v == QLatin1String("haCenter"))
        return HAlign::Center;
    if (v == QLatin1String("haBlock"))
        return HAlign::Block;
    return HAlign::Left;
}

VAlign vAlignFromName(const QString &v)
{
    if (v == QLatin1String("vaBottom"))
        return VAlign::Bottom;
    if (v == QLatin1String("vaCenter"))
        return VAlign::Center;
    return VAlign::Top;
}

QString nameOf(HAlign a)
{
    switch (a) {
    case HAlign::Right: return QStringLiteral("haRight");
    case HAlign::Center: return QStringLiteral("haCenter");
    case HAlign::Block: return QStringLiteral("haBlock");
    // Left falls through to the return below, which also covers any value outside the listed ones.
    case HAlign::Left: break;
    }
    return QStringLiteral("haLeft");
}

QString nameOf(VAlign a)
{
    switch (a) {
    case VAlign::Bottom: return QStringLiteral("vaBottom");
    case VAlign::Center: return QStringLiteral("vaCenter");
    case VAlign::Top: break;
    }
    return QStringLiteral("vaTop");
}

QString className(BandKind kind)
{
    // This is a linear search of the table. Each kind appears there under exactly one class name,
    // so the result is unique; None finds nothing and gives an empty string.
    for (auto it = bandClasses().begin(); it != bandClasses().end(); ++it)
        if (it.value() == kind)
            return it.key();
    return {};
}

QString className(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return QStringLiteral("TfrxMemoView");
    case ObjectKind::Line: return QStringLiteral("TfrxLineView");
    case ObjectKind::Shape: return QStringLiteral("TfrxShapeView");
    case ObjectKind::Picture: return QStringLiteral("TfrxPictureView");
    case ObjectKind::Barcode: return QStringLiteral("TfrxBarCodeView");
    case ObjectKind::Database: return QStringLiteral("TfrxFIBDatabase");
    case ObjectKind::Query: return QStringLiteral("TfrxFIBQuery");
    case ObjectKind::None: break;
    }
    return {};
}

Template::Template() { clear(); }

void Template::clear()
{
    // This replaces the whole tree, so pages and data objects go too; the attributes set here are
    // the defaults of a new report.
    m_root = Node(QStringLiteral("TfrxReport"));
    m_root.setAttr(QStringLiteral("Version"), QStringLiteral("4.0"));
    m_root.setAttr(QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript"));
    m_root.setAttr(QStringLiteral("PrintOptions.Copies"), QStringLiteral("1"));
}

// Only pages count: a root that holds data objects but no pages is still empty.
bool Template::isEmpty() const { return pages().empty(); }

bool Template::loadFromFile(const QString &path, QString *error)
{
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть файл %1").arg(path);
        return false;
    }
    // An oversized file is refused before it is read into memory.
    QString why = sys::xmlTooLarge(file.size(), Fr3Format::kMaxBytes);
    Node parsed;
    // The checks short-circuit, so the file is read only when the size check passes. A parse error
    // fills `why`; a tree that parses but has another root class leaves `why` empty and gets the
    // not-a-report message instead.
    if (!why.isEmpty() || !Fr3Format::read(file.readAll(), parsed, why) || parsed.className() != QLatin1String("TfrxReport")) {
        if (error)
            *error = QStringLiteral("Ошибка в файле отчета %1: %2").arg(path, why.isEmpty() ? QStringLiteral("это не отчет") : why);
        return false;
    }
    // The parsed tree is moved in only after every check has passed.
    m_root = std::move(parsed);
    return true;
}

bool Template::saveToFile(const QString &path, QString *error) const
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit. If opening
    // fails, the write returns a negative count or the commit fails, the existing file is left as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(Fr3Format::write(m_root)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось сохранить файл %1").arg(path);
        return false;
    }
    return true;
}

// Only the root's direct children are taken; page elements nested deeper are not returned.
std::vector<Node *> Template::pages()
{
    std::vector<Node *> out;
    for (auto &c : m_root.children())
        if (isPage(c))
            out.push_back(&c);
    return out;
}

std::vector<const Node *> Template::pages() const
{
    std::vector<const Node *> out;
    for (const auto &c : m_root.children())
        if (isPage(c))
            out.push_back(&c);
    return out;
}

Node &Template::addPage()
{
    Node page(QStringLiteral("TfrxReportPage"));
    // The name is numbered from the current page count: with two pages, the new one is named
    // "Page3".
    page.setAttr(QStringLiteral("Name"), QStringLiteral("Page%1").arg(pages().size() + 1));
    page.setAttr(QStringLiteral("PaperWidth"), QStringLiteral("210"));
    page.setAttr(QStringLiteral("PaperHeight"), QStringLiteral("297"));
    page.setAttr(QStringLiteral("PaperSize"), QStringLiteral("9"));
    page.setAttr(QStringLiteral("Orientation"), QStringLiteral("poPortrait"));
    for (const char *m : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        page.setAttr(QLatin1String(m), QStringLiteral("10"));
    return m_root.append(std::move(page));
}

std::vector<const Node *> Template::dataObjects() const
{
    std::vector<const Node *> out;
    // std::function lets the lambda call itself. The walk is depth-first with each parent before
    // its children, so the objects come out in document order from anywhere in the tree.
    std::function<void(const Node &)> walk = [&](const Node &n) {
        const auto k = objectKind(n);
        if (k == ObjectKind::Database || k == ObjectKind::Query)
            out.push_back(&n);
        for (const auto &c : n.children())
            walk(c);
    };
    walk(m_root);
    return out;
}

} // namespace report
