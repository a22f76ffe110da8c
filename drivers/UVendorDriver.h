#pragma once
// Common ground of the drivers that reach a vendor automation server.

#include "drivers/UKPObject.h"
#include <QVariant>

#include <optional>

// Result of a fiscal receipt refused because it has no lines.
constexpr int EmptyReceiptResult = -1;
// Result of a step the server broke off by raising an error.
constexpr int ServerErrorResult = -10000;

// An error the server raises never leaves the driver: the first one is kept as
// the driver's server error, and from then on writes are skipped, reads answer
// an empty value and calls answer ServerErrorResult without reaching the
// server, so every step still under way ends as failed. Only the clean-up
// (cancelling a receipt after a failed step, disconnecting) still reaches it.
class TVendorDriver : public TKPObject
{
public:
    // descriptionProperty: the server's text of its result code.
    TVendorDriver(int Password, const QString &Name, int Reserved, bool TestMode, const QString &descriptionProperty);

    // The code and text of the receipt step that failed last, else of the server's
    // last operation; the server error's text once the server raised one.
    int ErrorCode() override;
    QString ErrorCodeStr() override;

protected:
    // Creates the server into FDriver; when it cannot be created, shows
    // failureText under the application title with an error icon.
    void createServer(const QString &progId, const QString &failureText);
    bool hasServer() const { return FDriver != nullptr; }
    // Shtrih-M style port set-up: ComNumber, BaudRate and Timeout written, then
    // Connect called; false when the speed has no device code (nothing called).
    bool connectShtrihPort();

    void set(const QString &name, const QVariant &value);
    QVariant get(const QString &name);
    int call(const QString &method);
    // ResultCode, or ServerErrorResult after a server error.
    int ResultCode();
    bool serverFailed() const { return m_serverError.has_value(); }

    // Clean-up steps: they reach the server even after a server error, and an
    // error they raise themselves is kept like any other.
    int cleanupCall(const QString &method);
    void cleanupSet(const QString &name, const QVariant &value);

    // Tells the cashier, once per driver, that the register did not become idle
    // within the wait's limit.
    void reportWaitLimit();

    // A receipt starts: no failure of an earlier one is reported any more.
    void beginReceipt() { m_failure.reset(); }
    // Keeps code as the receipt's failure with the server's text for it (read
    // before anything else is sent) and answers code.
    int receiptFailed(int code);
    // The same, then cancels the receipt the failed step may have left open.
    int cancelAfter(int code);

private:
    struct Failure
    {
        int code;
        QString text;
    };
    void keep(const std::exception &error);

    QString m_descriptionProperty;
    std::optional<QString> m_serverError;
    std::optional<Failure> m_failure;
    bool m_waitLimitReported = false;
};
