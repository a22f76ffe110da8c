#pragma once
#include "platform/report/PreparedReport.h"
#include <QScrollArea>

class QVBoxLayout;

namespace report {

class Report;

// Prepared pages shown one under another; embeddable in any screen.
class PreviewWidget : public QScrollArea
{
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget *parent = nullptr);
    // Follows the report: shown again each time it is prepared.
    void setReport(Report *report);
    void showPages(const PreparedReport &pages);
    int pageCount() const { return m_pageCount; }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }

private:
    void rebuild();
    QWidget *m_canvas;
    QVBoxLayout *m_layout;
    PreparedReport m_pages;
    Report *m_report = nullptr;
    int m_pageCount = 0;
    double m_zoom = 1.0;
};

} // namespace report
