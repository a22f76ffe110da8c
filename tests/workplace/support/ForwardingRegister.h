/*
 * A decorator over FiscalRegister that owns an inner register. Each overridden call is passed
 * through to the inner register with its arguments unchanged, and its return value comes back
 * unchanged. A test subclass overrides only the calls it wants to watch or alter, and every other
 * call still reaches the inner register, which stays alive as long as this object does.
 */
#pragma once
#include "data/receipt/FiscalRegister.h"

// A register that hands every call to another; tests override the calls they watch.
class ForwardingRegister : public FiscalRegister
{
public:
    // Takes ownership of the inner register; every forwarded call dereferences it.
    explicit ForwardingRegister(std::unique_ptr<FiscalRegister> inner) : inner_(std::move(inner)) {}

    void setHeader(const QString &orgName, const QString &pointAddress, const QString &inn, const QString &checkNumber) override
    {
        inner_->setHeader(orgName, pointAddress, inn, checkNumber);
    }
    bool connect(const QString &port, int baudRate, int timeout) override { return inner_->connect(port, baudRate, timeout); }
    void disconnect() override { inner_->disconnect(); }
    void cancelCheck() override { inner_->cancelCheck(); }
    void startWork() override { inner_->startWork(); }
    int printCheck(const QString &password, const QStringList &names, const QList<double> &prices, const QList<double> &quantities,
                   const QList<int> &departments, const QStringList &footer, double sum, double paid, int payType) override
    {
        // The parallel name, price, quantity and department lists are forwarded as given, and the
        // inner register's result is returned unchanged.
        return inner_->printCheck(password, names, prices, quantities, departments, footer, sum, paid, payType);
    }
    int printReturnCheck(const QString &password, const QStringList &names, const QList<double> &prices, const QList<double> &quantities,
                         const QList<int> &departments, double sum, int payType) override
    {
        return inner_->printReturnCheck(password, names, prices, quantities, departments, sum, payType);
    }
    QString kkmNumber() override { return inner_->kkmNumber(); }
    void endWork() override { inner_->endWork(); }
    int errorCode() override { return inner_->errorCode(); }
    QString errorText() override { return inner_->errorText(); }
    int lastDocument() override { return inner_->lastDocument(); }
    double sumRegistration() override { return inner_->sumRegistration(); }
    void xReport() override { inner_->xReport(); }
    void zReport() override { inner_->zReport(); }
    void sectionReport() override { inner_->sectionReport(); }
    void feedLines(int count) override { inner_->feedLines(count); }
    int printLine(const QString &text, qint16 align, bool wide) override { return inner_->printLine(text, align, wide); }

private:
    // The only state: the register every call is handed to.
    std::unique_ptr<FiscalRegister> inner_;
};
