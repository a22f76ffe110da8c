#pragma once
// The Windows printer (type 3): the receipt laid out as a report page built
// at run time, one text box per line, printed without a dialog on the printer
// named by the device name (a CUPS printer here).

#include "drivers/UKPObject.h"

#include <memory>

namespace report {
class Report;
}

class TWindowsPrinter : public TKPObject
{
public:
    // Password: the font size in points.
    TWindowsPrinter(int Password, const QString &Name, int Reserved, bool TestMode);
    ~TWindowsPrinter() override;

    // Timeout: the width of the text column and of the page, in report units;
    // the port "COM-2" turns the layout by 90 degrees. Fails when no printer
    // of the device name exists, so a receipt is never taken as printed.
    bool DriverConnect(const QString &Port, int BaudRate, int Timeout) override;
    void StartWork() override;
    int PrintLine(const QString &Text, qint16 Align, bool Wide) override;
    void FeedLines(int Count) override;
    int PrintCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                   const QList<int> &Departments, const QStringList &Footer, double Sum, double Paid, int PayType) override;
    int PrintReturnCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                         const QList<int> &Departments, double Sum, int PayType) override;
    void EndWork() override;

    // The report being built; null before the first StartWork.
    report::Report *Report() const { return FReport.get(); }
    bool rotated() const { return FRotated; }

    // Extent of one line: S x 1.6 for every started 200 units of length x S.
    static int lineExtent(int length, int fontSize);

private:
    void printGoods(const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, qint64 *totalKopecks);
    void printHeader(const QString &title);

    std::unique_ptr<report::Report> FReport;
    bool FRotated = false;
    int FPosition = 1;
};
