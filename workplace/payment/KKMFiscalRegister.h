/*
 * Declares the adapter that puts one register driver object behind the FiscalRegister interface.
 * The class keeps no state beyond the owned driver pointer. Because the driver type is only
 * forward-declared here, the destructor is declared in this header and defined in the source file.
 */
#pragma once
#include "data/receipt/FiscalRegister.h"

class TKPObject;

// A register driver (TKPObject) behind the register port.
class KKMFiscalRegister final : public FiscalRegister
{
public:
    explicit KKMFiscalRegister(std::unique_ptr<TKPObject> driver);
    ~KKMFiscalRegister() override;

    // CreateKKMDriver for the type; null when the type has no driver.
    static std::unique_ptr<FiscalRegister> create(int type, const QString &password);

    void setHeader(const QString &orgName, const QString &pointAddress, const QString &inn, const QString &checkNumber) override;
    bool connect(const QString &port, int baudRate, int timeout) override;
    void disconnect() override;
    void cancelCheck() override;
    void startWork() override;
    int printCheck(const QString &password, const QStringList &names, const QList<double> &prices, const QList<double> &quantities,
                   const QList<int> &departments, const QStringList &footer, double sum, double paid, int payType) override;
    int printReturnCheck(const QString &password, const QStringList &names, const QList<double> &prices, const QList<double> &quantities,
                         const QList<int> &departments, double sum, int payType) override;
    QString kkmNumber() override;
    void endWork() override;
    int errorCode() override;
    QString errorText() override;
    int lastDocument() override;
    double sumRegistration() override;
    void xReport() override;
    void zReport() override;
    void sectionReport() override;
    void feedLines(int count) override;
    int printLine(const QString &text, qint16 align, bool wide) override;

private:
    // Set at construction and never reset by this class, so every forwarding call reaches the
    // driver it was built with.
    std::unique_ptr<TKPObject> driver_;
};
