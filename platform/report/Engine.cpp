/*
 * Prepares a template into laid-out pages. An EngineScope answers every name, field, function and
 * row loop met while objects become items. It draws on the caller's input, the template's declared
 * variables, and datasets from the template's own queries, which are opened first. Each design
 * page is then laid out by a PageLayout that places bands in order, breaks pages and keeps the
 * scope's page, line and row cursors in step with the output. When a multi-page result mentions
 * TotalPages, the whole layout runs again with the page count known.
 */
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Expression.h"
#include "platform/report/Fr3Format.h"
#include "platform/report/ValueFormat.h"
#include <QRegularExpression>
#include <cmath>
#include "platform/report/ObjectItems.h"
#include <QDateTime>
#include <algorithm>

namespace report {

namespace {

// Holds the state read during evaluation: a row cursor per lower-cased dataset name (row 0 until
// set), the current line and page, and whether secret variables may be read.
class EngineScope final : public Scope
{
public:
    EngineScope(const Template &tmpl, const EngineInput &input) : m_tmpl(tmpl), m_input(input), m_datasets(input.datasets)
    {
        // Declared variables come from the root's Variables children as name-to-expression text,
        // and are evaluated only when asked for.
        for (const auto &c : tmpl.root().children())
            if (c.className() == QLatin1String("Variables"))
                for (const auto &item : c.children())
                    m_declared.insert(item.attr(QStringLiteral("Name")), item.attr(QStringLiteral("Value")));
    }

    void addDataset(const QString &name, DatasetPtr ds) { m_datasets.insert(name.toLower(), std::move(ds)); }
    // Names are trimmed and lower-cased to match the lower-case keys of the input datasets.
    DatasetPtr dataset(const QString &name) const { return m_datasets.value(name.trimmed().toLower()); }
    void setRow(const QString &dataset, int row) { m_rows[dataset.trimmed().toLower()] = row; }
    void setLine(int line) { m_line = line; }
    void setPage(int page) { m_page = page; }
    void setTotalPages(int total) { m_totalPages = total; }
    void setAllowSecret(bool allow) { m_allowSecret = allow; }
    // The present values of the secret variables, to be kept out of messages.
    QStringList secretValues()
    {
        QStringList values;
        for (const QString &key : m_input.secretVariables) {
            QVariant value;
            if (m_input.variables && m_input.variables(key, value) && !value.toString().isEmpty())
                values << value.toString();
        }
        return values;
    }
    // Band name -> dataset name, for aggregates given a band.
    void setBandDataset(const QString &band, const QString &dataset) { m_bandDatasets[band.toLower()] = dataset; }

    QVariant field(const QString &datasetName, const QString &field) override
    {
        const DatasetPtr ds = dataset(datasetName);
        // Reads the dataset at its current row; an unknown dataset or field gives null.
        return ds ? ds->value(m_rows.value(datasetName.trimmed().toLower(), 0), field) : QVariant();
    }

    QVariant name(const QString &n) override
    {
        const QString key = n.trimmed();
        // Date, Time and Now match in any case, while the page and line names below must match
        // exactly, with or without the trailing #.
        if (key.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
            return QDate::currentDate();
        if (key.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
            return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        if (key.compare(QLatin1String("Now"), Qt::CaseInsensitive) == 0)
            return QDateTime::currentDateTime();
        if (key == QLatin1String("Page#") || key == QLatin1String("Page"))
            return m_page;
        if (key == QLatin1String("TotalPages#") || key == QLatin1String("TotalPages"))
            return m_totalPages;
        if (key == QLatin1String("Line#") || key == QLatin1String("Line"))
            return m_line;
        // A secret name answers empty unless connectionParams has allowed it, before the caller's
        // handler is even asked.
        if (m_input.secretVariables.contains(key) && !m_allowSecret)
            return QString();
        QVariant value;
        if (m_input.variables && m_input.variables(key, value))
            return value;
        // Declared expressions may name other declared variables; the depth limit stops a cycle
        // after 8 nested lookups, and the innermost lookup yields null.
        if (m_declared.contains(key) && m_depth < 8) {
            ++m_depth;
            const QString expr = m_declared.value(key);
            value = expr.trimmed().isEmpty() ? QVariant() : Expression::parse(expr).evaluate(*this);
            --m_depth;
            return value;
        }
        return {};
    }

    QVariant call(const QString &function, const QVariantList &args) override
    {
        // The first function whose name matches in any case answers; an unknown name gives null.
        for (const auto &f : m_input.functions)
            if (f.name.compare(function, Qt::CaseInsensitive) == 0)
                return f.handler ? f.handler(args) : QVariant();
        return {};
    }

    void forEachRow(const QString &source, const std::function<void()> &each) override
    {
        // The source may be a dataset name or a data band's name. The saved cursor is restored
        // afterwards, so an aggregate evaluated inside a data band leaves that band on its own
        // row.
        const QString name = m_bandDatasets.value(source.trimmed().toLower(), source);
        const DatasetPtr ds = dataset(name);
        if (!ds)
            return;
        const QString key = name.trimmed().toLower();
        const int saved = m_rows.value(key, 0);
        for (int r = 0; r < ds->rowCount(); ++r) {
            m_rows[key] = r;
            each();
        }
        m_rows[key] = saved;
    }

private:
    const Template &m_tmpl;
    const EngineInput &m_input;
    QHash<QString, DatasetPtr> m_datasets;
    QHash<QString, int> m_rows;
    QHash<QString, QString> m_declared;
    QHash<QString, QString> m_bandDatasets;
    // Page numbers start at 1, and TotalPages stays 1 until prepareTemplate's second pass.
    int m_line = 0, m_page = 1, m_totalPages = 1, m_depth = 0;
    bool m_allowSecret = false;
};

// Connection objects log in with their own properties, which may name
// variables; only here may a secret variable be read.
ConnectionParams connectionParams(const Node &db, EngineScope &scope)
{
    // Secrets are readable only while the connection's own properties are expanded, and the flag
    // is cleared before Params are parsed.
    scope.setAllowSecret(true);
    auto value = [&](const QString &attr) { return expandText(db.attr(attr), scope, [](const QVariant &v) { return ValueFormat::plain(v); }); };
    ConnectionParams p;
    p.database = value(QStringLiteral("DatabaseName"));
    p.user = value(QStringLiteral("UserName"));
    p.password = value(QStringLiteral("Password"));
    p.role = value(QStringLiteral("RoleName"));
    p.charset = value(QStringLiteral("CharSet"));
    const QString params = value(QStringLiteral("Params"));
    scope.setAllowSecret(false);
    // Lines of the form key=value override the properties above. Keys are trimmed and matched in
    // any case, values are kept as written, lines without '=' are skipped, and a later line wins.
    // For example, "user=admin" sets the user.
    for (QString line : params.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString v = line.mid(eq + 1);
        if (key == QLatin1String("user_name") || key == QLatin1String("user"))
            p.user = v;
        else if (key == QLatin1String("password"))
            p.password = v;
        else if (key == QLatin1String("sql_role_name") || key == QLatin1String("role"))
            p.role = v;
        else if (key == QLatin1String("lc_ctype") || key == QLatin1String("charset"))
            p.charset = v;
    }
    return p;
}

// An error text with every secret the connection logged in with masked.
QString withoutSecrets(QString text, const ConnectionParams &params, const QStringList &secrets)
{
    // The connection password is masked along with the secret variables' present values; empty
    // entries are skipped.
    QStringList hidden = secrets;
    hidden << params.password;
    // Longer secrets first, so a shorter one inside a longer one leaves nothing.
    std::sort(hidden.begin(), hidden.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &secret : hidden)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("******"));
    return text;
}

DatasetPtr runTemplateQuery(const EngineInput &input, const ConnectionParams &params, const QString &sql, EngineScope &scope)
{
    // Report errors and standard exceptions both come back as Error with secrets masked, using the
    // secret values read at the moment of failure. Other exception types pass through unchanged.
    try {
        return input.connectionOpener(params, sql);
    } catch (const Error &e) {
        throw Error(withoutSecrets(e.message(), params, scope.secretValues()));
    } catch (const std::exception &e) {
        throw Error(withoutSecrets(QString::fromUtf8(e.what()), params, scope.secretValues()));
    }
}

void openTemplateQueries(const Template &tmpl, const EngineInput &input, EngineScope &scope)
{
    const auto objects = tmpl.dataObjects();
    // Goes through query objects in data-object order. A query whose Database names no database
    // object of the template is skipped; a matched one with no connection opener throws.
    for (const Node *q : objects) {
        if (objectKind(*q) != ObjectKind::Query)
            continue;
        const QString dbName = q->attr(QStringLiteral("Database"));
        const auto db =
            std::find_if(objects.begin(), objects.end(), [&](const Node *n) { return objectKind(*n) == ObjectKind::Database && n->name() == dbName; });
        if (db == objects.end())
            continue;
        if (!input.connectionOpener)
            throw Error(QStringLiteral("Отчету недоступно подключение к базе данных"));
        // SQL.Text is preferred over SQL, and CRLF line ends become LF before the query runs.
        QString sql = q->attr(QStringLiteral("SQL.Text"), q->attr(QStringLiteral("SQL")));
        const DatasetPtr rows = runTemplateQuery(input, connectionParams(**db, scope), sql.replace(QLatin1String("\r\n"), QLatin1String("\n")), scope);
        // Registered under UserName, else the node name. Inserting replaces a caller dataset with
        // the same lower-case name, and a null result adds nothing.
        const QString name = q->attr(QStringLiteral("UserName"), q->name());
        if (rows)
            scope.addDataset(name, rows);
    }
}

// Places the bands of one design page onto output pages.
class PageLayout
{
public:
    PageLayout(const Node &page, EngineScope &scope, PreparedReport &out) : m_page(page), m_scope(scope), m_out(out)
    {
        // Paper and margins are in millimetres, defaulting to 210 by 297 with 10 mm margins;
        // m_height is the printable height in report units, 277 mm of it with the defaults.
        m_paper = QSizeF(page.number(QStringLiteral("PaperWidth"), 210), page.number(QStringLiteral("PaperHeight"), 297));
        m_origin = QPointF(page.number(QStringLiteral("LeftMargin"), 10), page.number(QStringLiteral("TopMargin"), 10));
        m_height = (m_paper.height() - m_origin.y() - page.number(QStringLiteral("BottomMargin"), 10)) * kUnitsPerMm;
        // Bands whose Visible is exactly False are left out, and the stable sort keeps design
        // order for bands with equal Top.
        for (const auto &c : page.children())
            if (bandKind(c) != BandKind::None && c.attr(QStringLiteral("Visible")) != QLatin1String("False"))
                m_bands.push_back(&c);
        std::stable_sort(m_bands.begin(), m_bands.end(),
                         [](const Node *a, const Node *b) { return a->number(QStringLiteral("Top")) < b->number(QStringLiteral("Top")); });
        // Maps data band names to their datasets, so aggregates given a band name find its rows.
        for (const Node *b : m_bands)
            if (bandKind(*b) == BandKind::MasterData)
                scope.setBandDataset(b->name(), b->attr(QStringLiteral("DataSetName")));
        m_pageHeader = first(BandKind::PageHeader);
    }

    // Order: title, page header, then headers, footers and data bands by Top, then summary and
    // objects placed straight on the page, closing with the footer. Later pages get their header
    // and footer at page breaks.
    void run()
    {
        newPage();
        if (const Node *title = first(BandKind::ReportTitle))
            emitBand(*title);
        if (m_pageHeader)
            emitBand(*m_pageHeader);
        for (const Node *b : m_bands) {
            switch (bandKind(*b)) {
            case BandKind::Header:
            case BandKind::Footer: emitBand(*b); break;
            case BandKind::MasterData: emitMaster(*b); break;
            default: break;
            }
        }
        if (const Node *summary = first(BandKind::ReportSummary))
            emitBand(*summary);
        placePageObjects();
        finishPage();
    }

private:
    const Node *first(BandKind kind) const
    {
        for (const Node *b : m_bands)
            if (bandKind(*b) == kind)
                return b;
        return nullptr;
    }

    // Lowest position a band may reach: the printable height less the page footer's height.
    double bottom() const
    {
        const Node *footer = first(BandKind::PageFooter);
        return m_height - (footer ? footer->number(QStringLiteral("Height")) : 0);
    }

    // The page number counts all output pages so far, across design pages. The header is placed
    // here only from this layout's second page on, because run emits it on the first page after
    // the title.
    void newPage()
    {
        PreparedPage p;
        p.paperMm = m_paper;
        m_out.pages.push_back(std::move(p));
        m_scope.setPage(int(m_out.pages.size()));
        m_y = 0;
        if (m_out.pages.size() > m_firstPage + 1 && m_pageHeader)
            place(*m_pageHeader, 0);
    }

    void finishPage()
    {
        // The footer is pinned to the bottom whatever the running position.
        if (const Node *footer = first(BandKind::PageFooter)) {
            m_y = bottom();
            place(*footer, 0);
        }
    }

    void ensureRoom(double h)
    {
        // Breaks only when the band would cross the bottom by more than 0.01 and the page already
        // holds something, so a band taller than a page is placed once on a fresh page instead of
        // breaking forever. With bottom 1000, m_y 990 and h 20, the page breaks.
        if (m_y + h > bottom() + 0.01 && m_y > 0) {
            finishPage();
            newPage();
        }
    }

    // Draws a band's objects at the running position and x offset.
    void place(const Node &band, double x)
    {
        auto &items = m_out.pages.back().items;
        for (const auto &obj : band.children())
            if (auto item = makeItem(obj, m_scope, m_origin, QPointF(x, m_y)))
                items.push_back(std::move(*item));
        // The band advances the position by its full Height even when none of its objects produced
        // an item.
        m_y += band.number(QStringLiteral("Height"));
    }

    void emitBand(const Node &band)
    {
        ensureRoom(band.number(QStringLiteral("Height")));
        place(band, 0);
    }

    void emitMaster(const Node &band)
    {
        const QString dsName = band.attr(QStringLiteral("DataSetName"));
        const DatasetPtr ds = dsName.isEmpty() ? nullptr : m_scope.dataset(dsName);
        // Records come from the dataset's rows, or from RowCount for a band with no DataSetName; a
        // named but missing dataset gives none.
        const int rows = ds ? ds->rowCount() : (dsName.isEmpty() ? band.integer(QStringLiteral("RowCount")) : 0);
        const int columns = std::max(1, band.integer(QStringLiteral("Columns"), 1));
        const double colStep = band.number(QStringLiteral("ColumnWidth")) + band.number(QStringLiteral("ColumnGap"));
        const double h = band.number(QStringLiteral("Height"));
        for (int r = 0; r < rows; ++r) {
            if (ds)
                m_scope.setRow(dsName, r);
            m_scope.setLine(r + 1);
            // Records fill columns across: with 3 columns and 5 rows, rows 0 to 2 share one
            // position. Room is checked before rows 0 and 3, and the position advances after row 2
            // and after the last row.
            const int col = r % columns;
            if (col == 0)
                ensureRoom(h);
            const double y = m_y;
            place(band, col * colStep);
            if (col != columns - 1 && r != rows - 1)
                m_y = y;
        }
        if (ds)
            m_scope.setRow(dsName, 0);
    }

    // Objects put straight on the page (pages built at run time): at their
    // own positions, running over onto further pages when below the first.
    void placePageObjects()
    {
        for (const auto &obj : m_page.children()) {
            if (bandKind(obj) != BandKind::None)
                continue;
            const double top = obj.number(QStringLiteral("Top"));
            // The page index is floor(Top / height), with a negative Top treated as page 0; a
            // non-positive height puts everything on page 0. With height 1000 and Top 2500, the
            // object goes to this layout's third page, shifted up by 2000.
            const size_t pageIndex = m_height > 0 ? size_t(std::max(0.0, std::floor(top / m_height))) : 0;
            // Pages added here get no header or footer.
            while (m_out.pages.size() <= m_firstPage + pageIndex) {
                PreparedPage p;
                p.paperMm = m_paper;
                m_out.pages.push_back(std::move(p));
            }
            if (auto item = makeItem(obj, m_scope, m_origin, QPointF(0, -double(pageIndex) * m_height)))
                m_out.pages[m_firstPage + pageIndex].items.push_back(std::move(*item));
        }
    }

    const Node &m_page;
    EngineScope &m_scope;
    PreparedReport &m_out;
    std::vector<const Node *> m_bands;
    const Node *m_pageHeader = nullptr;
    // Relies on m_out being declared above it; holds the number of pages that existed when this
    // design page started.
    size_t m_firstPage = m_out.pages.size();
    QSizeF m_paper;
    QPointF m_origin;
    double m_height = 0;
    double m_y = 0;
};

PreparedReport layOut(const Template &tmpl, EngineScope &scope)
{
    PreparedReport out;
    // Every design page appends to the same output, so page numbers run on.
    for (const Node *page : tmpl.pages()) {
        PageLayout(*page, scope, out).run();
    }
    return out;
}

} // namespace

PreparedReport prepareTemplate(const Template &tmpl, const EngineInput &input)
{
    EngineScope scope(tmpl, input);
    openTemplateQueries(tmpl, input, scope);
    PreparedReport out = layOut(tmpl, scope);
    // Page totals are known only once laid out.
    if (out.pages.size() > 1 && Fr3Format::write(tmpl.root()).contains("TotalPages")) {
        scope.setTotalPages(int(out.pages.size()));
        out = layOut(tmpl, scope);
    }
    return out;
}

} // namespace report
