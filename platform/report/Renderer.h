#pragma once
#include "platform/report/PreparedReport.h"

class QPainter;

namespace report {

// Draws prepared pages onto any paint device (PDF, printer, image, screen).
class Renderer
{
public:
    // dotsPerMm: device pixels per millimetre of paper.
    static void drawPage(QPainter &painter, const PreparedPage &page, double dotsPerMm);
    static QImage pageImage(const PreparedPage &page, double dpi);
};

} // namespace report
