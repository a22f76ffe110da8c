/*
 * Simulates a fiscal register with no device. Every instance reads and writes one process-wide
 * State, so counters and the cash total carry over between driver objects until a constructor
 * resets them. A sale adds its line amounts in kopecks, bumps both counters and shows the receipt
 * as a plain message. Returns and cash movements only move the total. Status queries answer fixed
 * text, the clock, the computer name or the shared state.
 */
#include "drivers/UNoneKKM.h"

#include "drivers/UDiskRegisterNumber.h"
#include "drivers/UKKMFormat.h"
#include "platform/sys/Money.h"
#include "platform/sys/ComputerName.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageService.h"


namespace {

qint64 linesKopecks(qsizetype lines, const QList<double> &Prices, const QList<double> &Quantities)
{
    qint64 sum = 0;
    for (qsizetype i = 0; i < qMin(lines, qMin(Prices.size(), Quantities.size())); ++i)
        sum += money::lineAmount(Prices[i], Quantities[i]);
    return sum;
}

}

TNoneKKM::State &TNoneKKM::state()
{
    // Created on first use and shared by every TNoneKKM in the process.
    static State shared;
    return shared;
}

TNoneKKM::TNoneKKM(int Password, const QString &Name, int Reserved, bool TestMode) : TKPObject(Password, Name, Reserved, TestMode)
{
    // Built whole and then assigned once, so the shared state is replaced, not merged: departments
    // become "1=Отдел №1" through "16=Отдел №16" and all counters return to zero.
    State fresh;
    for (int i = 1; i <= 16; ++i)
        fresh.departments.append(QStringLiteral("%1=Отдел №%1").arg(i));
    state() = fresh;
}

bool TNoneKKM::DriverConnect(const QString &, int, int)
{
    // Dropping the cached number makes the next GetKKMNumber repeat the disk lookup.
    registerNumber_.reset();
    return true;
}

bool TNoneKKM::DriverDisconnect()
{
    registerNumber_.reset();
    return true;
}

QString TNoneKKM::GetStatusStr() { return QStringLiteral("Открытая смена"); }
QString TNoneKKM::ErrorCodeStr() { return QStringLiteral("Нет ошибок"); }
int TNoneKKM::GetLastDoc() { return state().documents; }
int TNoneKKM::GetLastCheck() { return state().receipts; }
QDateTime TNoneKKM::GetTimeKKM() { return ui::clock().now(); }
QDateTime TNoneKKM::GetDateKKM() { return QDateTime(ui::clock().today(), QTime(0, 0)); }
QString TNoneKKM::GetNameKKM() { return sys::computerName().left(50); }
QString TNoneKKM::GetKKMNumber()
{
    // Filled on the first call after a connect or disconnect; later calls reuse it.
    if (!registerNumber_)
        registerNumber_ = kkm::diskRegisterNumber();
    return *registerNumber_;
}

QString TNoneKKM::GetNameOp() { return QStringLiteral("Администратор"); }

QString TNoneKKM::GetListDepartments()
{
    QString text;
    for (const QString &line : state().departments)
        text += line + QLatin1Char('\n');
    return text;
}

double TNoneKKM::GetSumRegistration() { return double(state().totalKopecks) / 100.0; }
// Cash in the drawer is answered as the registered total, so cash income and outcome show up here
// too.
double TNoneKKM::GetNalInKKM() { return GetSumRegistration(); }
QString TNoneKKM::GetINNKKM() { return QStringLiteral("000000000000"); }

QString TNoneKKM::receiptText(const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, const QStringList &Footer, double Sum)
{
    QStringList lines{QStringLiteral("Чек:")};
    qint64 goods = 0;
    // Items beyond the shortest of the three lists are left out of both the text and the goods
    // total.
    const qsizetype count = qMin(Names.size(), qMin(Prices.size(), Quantities.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 amount = money::lineAmount(Prices[i], Quantities[i]);
        goods += amount;
        lines << Names[i] << QStringLiteral("%1 x %2 = %3").arg(kkm::fixedNumber(Prices[i], 2), kkm::fixedNumber(Quantities[i], 3), kkm::kopecksText(amount));
    }
    // The goods total is recomputed from the lines, while the payment line shows Sum as passed, so
    // the two can differ.
    lines << Footer << QStringLiteral("================") << QStringLiteral("Товаров на сумму - ") + kkm::kopecksText(goods)
          << QStringLiteral("Оплата на сумму ") + kkm::generalNumber(Sum);
    return lines.join(QStringLiteral("\r\n"));
}

int TNoneKKM::PrintCheck(const QString &, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, const QList<int> &,
                         const QStringList &Footer, double Sum, double, int)
{
    // Names.size() only caps the count; a shorter price or quantity list limits it further.
    state().totalKopecks += linesKopecks(Names.size(), Prices, Quantities);
    ++state().receipts;
    ++state().documents;
    ui::showPlain(receiptText(Names, Prices, Quantities, Footer, Sum));
    return 0;
}

int TNoneKKM::PrintReturnCheck(const QString &, const QStringList &, const QList<double> &Prices, const QList<double> &Quantities, const QList<int> &, double,
                               int)
{
    // Only the total changes: both counters stay as they were and nothing is shown; the count
    // comes from the prices, not the names.
    state().totalKopecks -= linesKopecks(Prices.size(), Prices, Quantities);
    return 0;
}

bool TNoneKKM::CancelCheck() { return true; }

bool TNoneKKM::CachIncome(double Sum)
{
    state().totalKopecks += money::toKopecks(Sum);
    return true;
}

bool TNoneKKM::CachOutcome(double Sum)
{
    state().totalKopecks -= money::toKopecks(Sum);
    return true;
}

void TNoneKKM::WaitKKM() { pause(FTimeout); }

bool TNoneKKM::CheckNoFiscalWork() { return true; }
bool TNoneKKM::SessionIsOpened() { return true; }
bool TNoneKKM::CheckPaperIsPresent() { return true; }
bool TNoneKKM::ControlPaperIsPresent() { return true; }
