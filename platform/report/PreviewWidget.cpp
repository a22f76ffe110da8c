/*
 * Shows prepared pages as a centred column of labels in a scroll area, each holding one page
 * rendered at 96 dpi times the zoom. setReport ties the widget to a Report so each reportPrepared
 * signal reloads its pages. showPages and setZoom both rebuild all labels from the stored copy of
 * the pages.
 */
#include "platform/report/PreviewWidget.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace report {

PreviewWidget::PreviewWidget(QWidget *parent) : QScrollArea(parent), m_canvas(new QWidget), m_layout(new QVBoxLayout(m_canvas))
{
    setObjectName(QStringLiteral("reportPreview"));
    m_layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_canvas->setBackgroundRole(QPalette::Dark);
    setBackgroundRole(QPalette::Dark);
    setWidget(m_canvas);
    setWidgetResizable(true);
}

void PreviewWidget::setReport(Report *report)
{
    // Drops every connection from the previous report, so its later preparations no longer reach
    // this widget.
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    if (!report) {
        showPages({});
        return;
    }
    connect(report, &Report::reportPrepared, this, [this] { showPages(m_report->prepared()); });
    // Clears the pointer when the report is destroyed, so a later setReport does not disconnect
    // from a dead object.
    connect(report, &QObject::destroyed, this, [this] { m_report = nullptr; });
    showPages(report->prepared());
}

void PreviewWidget::showPages(const PreparedReport &pages)
{
    m_pages = pages;
    rebuild();
}

void PreviewWidget::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    rebuild();
}

void PreviewWidget::rebuild()
{
    // Deletes the old labels and their layout items first; takeAt returns null once the layout is
    // empty, ending the loop.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_pageCount = int(m_pages.pages.size());
    for (int i = 0; i < m_pageCount; ++i) {
        auto *label = new QLabel(m_canvas);
        label->setObjectName(QStringLiteral("previewPage%1").arg(i + 1));
        // At zoom 1 a page is drawn at 96 dpi, so a 210 mm wide page becomes about 794 pixels
        // wide.
        label->setPixmap(QPixmap::fromImage(Renderer::pageImage(m_pages.pages[size_t(i)], 96 * m_zoom)));
        m_layout->addWidget(label);
    }
}

} // namespace report
