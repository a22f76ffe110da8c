#pragma once
#include "platform/report/Node.h"
#include <QString>
#include <vector>

namespace report {

enum class BandKind {
    None,
    ReportTitle,
    PageHeader,
    Header,
    MasterData,
    Footer,
    ReportSummary,
    PageFooter
};
enum class ObjectKind {
    None,
    Text,
    Line,
    Shape,
    Picture,
    Barcode,
    Database,
    Query
};
enum class HAlign {
    Left,
    Right,
    Center,
    Block
};
enum class VAlign {
    Top,
    Bottom,
    Center
};

BandKind bandKind(const Node &node);
ObjectKind objectKind(const Node &node);
bool isPage(const Node &node);
// Alignment values as templates spell them ("haCenter", "vaTop").
HAlign hAlignFromName(const QString &name);
VAlign vAlignFromName(const QString &name);
QString nameOf(HAlign align);
QString nameOf(VAlign align);
// Class names of the kinds the layer writes (designer, pages built at run time).
QString className(BandKind kind);
QString className(ObjectKind kind);

// A report template: the element tree of an .fr3 file.
class Template
{
public:
    // An empty report: no pages, the defaults of a new report.
    Template();

    // A missing or malformed file leaves the template empty and returns false.
    bool loadFromFile(const QString &path, QString *error = nullptr);
    bool saveToFile(const QString &path, QString *error = nullptr) const;
    void clear();
    bool isEmpty() const;

    Node &root() { return m_root; }
    const Node &root() const { return m_root; }

    std::vector<Node *> pages();
    std::vector<const Node *> pages() const;
    // A page with the default settings: A4 (paper code 9) portrait, margins 10 mm.
    Node &addPage();
    // Data objects (connections, queries) of the template's data page.
    std::vector<const Node *> dataObjects() const;

    // Font of new text objects.
    static QString defaultFontName() { return QStringLiteral("Arial"); }
    static double defaultFontSize() { return 10; }

private:
    Node m_root;
};

} // namespace report
