#pragma once
// The register driver interface: every cash device is driven through TKPObject.
// An operation a driver does not support does nothing and answers the neutral
// value of its result (false, 0, 0.0, empty text, null date-time).

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace automation {
class Object;
}

class TKPObject
{
public:
    // The virtual constructor "Create": every driver class has a constructor of
    // this signature, reached through a TKPObjectClass (see kkm::createDriverOf).
    TKPObject(int Password, const QString &Name, int Reserved, bool TestMode);
    virtual ~TKPObject();
    TKPObject(const TKPObject &) = delete;
    TKPObject &operator=(const TKPObject &) = delete;

    virtual bool DriverConnect(const QString & /*Port*/, int /*BaudRate*/, int /*Timeout*/) { return false; }
    virtual bool DriverDisconnect() { return false; }
    virtual int GetStatus() { return 0; }
    virtual QString GetStatusStr() { return {}; }
    virtual int GetReserved() { return 0; }
    virtual int ErrorCode() { return 0; }
    virtual QString ErrorCodeStr() { return {}; }
    virtual int GetLastDoc() { return 0; }
    virtual int GetLastCheck() { return 0; }
    virtual QDateTime GetTimeKKM() { return {}; }
    virtual QDateTime GetDateKKM() { return {}; }
    virtual double GetSmenaSumm() { return 0.0; }
    virtual QString GetNameKKM() { return {}; }
    virtual QString GetKKMNumber() { return {}; }
    virtual QString GetNameOp() { return {}; }
    virtual QString GetListDepartments() { return {}; }
    virtual double GetSumRegistration() { return 0.0; }
    virtual double GetSumVozvrat() { return 0.0; }
    virtual double GetNalInKKM() { return 0.0; }
    virtual double GetCachIncomeSum() { return 0.0; }
    virtual double GetCachOutcomeSum() { return 0.0; }
    virtual QString GetEKLZNumber() { return {}; }
    virtual QString GetINNKKM() { return {}; }
    virtual void ZOtchet() {}
    virtual void XOtchet() {}
    virtual void SectionOtchet() {}
    // Align: 0 left, 1 right, 2 centre. Returns 0 when done, else the device's code.
    virtual int PrintLine(const QString & /*Text*/, qint16 /*Align*/, bool /*Wide*/) { return 0; }
    virtual void FeedLines(int /*Count*/) {}
    virtual void PrintTitle(const QString & /*DocName*/, const QString & /*DocNumber*/) {}
    // Parallel lists: element i of each belongs to receipt line i. Amounts in roubles.
    virtual int PrintCheck(const QString & /*Password*/, const QStringList & /*Names*/, const QList<double> & /*Prices*/, const QList<double> & /*Quantities*/,
                           const QList<int> & /*Departments*/, const QStringList & /*Footer*/, double /*Sum*/, double /*Paid*/, int /*PayType*/)
    {
        return 0;
    }
    virtual int PrintReturnCheck(const QString & /*Password*/, const QStringList & /*Names*/, const QList<double> & /*Prices*/,
                                 const QList<double> & /*Quantities*/, const QList<int> & /*Departments*/, double /*Sum*/, int /*PayType*/)
    {
        return 0;
    }
    virtual void CutCheck(int /*CutType*/) {}
    virtual bool CancelCheck() { return false; }
    virtual bool CachIncome(double /*Sum*/) { return false; }
    virtual bool CachOutcome(double /*Sum*/) { return false; }
    virtual void Beep() {}
    virtual void WaitKKM() {}
    virtual bool Check24() { return false; }
    virtual bool CheckIsOpen() { return false; }
    virtual bool CheckEKLZ() { return false; }
    virtual bool CheckNoFiscalWork() { return false; }
    virtual bool SessionIsOpened() { return false; }
    virtual bool CheckPaperIsPresent() { return false; }
    virtual bool ControlPaperIsPresent() { return false; }
    virtual void ShowProperties() {}
    virtual void StartWork() {}
    virtual void EndWork() {}
    virtual void OpenDrawer() {}

    QString OrgName;
    QString PointAddress;
    QString INN;
    QString CheckNumber;

protected:
    // Sleeps that many milliseconds without processing events; nothing when 0 or less.
    static void pause(int milliseconds);
    // Keeps a port that is not empty and a speed and time-out above 0.
    void storeConnection(const QString &Port, int BaudRate, int Timeout);

    std::shared_ptr<automation::Object> FDriver; // vendor automation server; empty elsewhere
    bool FTestMode = false;
    QString FName;
    QString FPort;
    int FBaudRate = 0;
    int FPassword = 0;
    int FTimeout = 0;
    int FReserved = 0;
};

// A driver class as a value: calls that class's "Create".
using TKPObjectClass = std::unique_ptr<TKPObject> (*)(int Password, const QString &Name, int Reserved, bool TestMode);

namespace kkm {

template <class Driver>
std::unique_ptr<TKPObject> createDriverOf(int Password, const QString &Name, int Reserved, bool TestMode)
{
    return std::make_unique<Driver>(Password, Name, Reserved, TestMode);
}

}
