// One register session against the test register and the emulated Shtrih-M: what
// runs when it opens or not, that it always ends disconnected, and the baud rate
// the register gets from the settings' text.
#include "data/receipt/RegisterSession.h"
#include "data/receipt/RegisterState.h"
#include "drivers/UDeviceWait.h"
#include "platform/automation/emulators/Emulators.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/workplace/support/ForwardingRegister.h"
#include "workplace/payment/KKMFiscalRegister.h"

#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

using automation::emulators::Fault;
using automation::emulators::ShtrihDevice;

// Writes down the session's calls of the register.
class RecordingRegister final : public ForwardingRegister
{
public:
    // Holds a reference to the fixture's list, so the list must outlive the register. Each
    // override appends one line and then forwards to the wrapped register, so the list keeps the
    // order in which the session called.
    RecordingRegister(std::unique_ptr<FiscalRegister> inner, QStringList &calls) : ForwardingRegister(std::move(inner)), calls_(calls) {}
    void setHeader(const QString &orgName, const QString &pointAddress, const QString &inn, const QString &checkNumber) override
    {
        // Joining the four header fields with '|' gives one string per call, which compares
        // directly against kOpen, e.g. "setHeader Аптека|ул. Мира, 1|7701|17".
        calls_ << QStringLiteral("setHeader %1|%2|%3|%4").arg(orgName, pointAddress, inn, checkNumber);
        ForwardingRegister::setHeader(orgName, pointAddress, inn, checkNumber);
    }
    bool connect(const QString &port, int baudRate, int timeout) override
    {
        calls_ << QStringLiteral("connect %1 %2 %3").arg(port).arg(baudRate).arg(timeout);
        return ForwardingRegister::connect(port, baudRate, timeout);
    }
    void disconnect() override
    {
        calls_ << QStringLiteral("disconnect");
        ForwardingRegister::disconnect();
    }
    int printLine(const QString &text, qint16 align, bool wide) override
    {
        // Only the text is recorded. Alignment and width are forwarded but no case compares them.
        calls_ << QStringLiteral("printLine ") + text;
        return ForwardingRegister::printLine(text, align, wide);
    }

private:
    QStringList &calls_;
};

// Fixture shared by the parameterised cases and the two TEST_F tests. SetUp resets the emulators
// before the settings are rebuilt, so a fault injected by one run does not reach the next.
class RegisterSessionTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        automation::emulators::resetAll();
        // The emulated Shtrih-M.
        settings = {.useKKM = true,
                    .typeKKM = 1,
                    .kkmPassword = "30",
                    .portKKM = "COM1",
                    .baudRate = "115200",
                    .timeoutKKM = 50,
                    .nameOrg = "Аптека",
                    .pointAddress = "ул. Мира, 1",
                    .inn = "7701"};
    }
    FiscalRegisterFactory recording()
    {
        // The session calls this factory with the register type and password from settings. It
        // throws when factoryFails is set, and otherwise wraps whatever KKMFiscalRegister::create
        // returns, so every call on a real register is recorded. When create yields null (type 9
        // in the cases), no register exists and calls stays empty.
        return [this](int type, const QString &password) -> std::unique_ptr<FiscalRegister> {
            if (factoryFails)
                throw std::runtime_error("нет драйвера");
            std::unique_ptr<FiscalRegister> inner = KKMFiscalRegister::create(type, password);
            return inner ? std::make_unique<RecordingRegister>(std::move(inner), calls) : nullptr;
        };
    }

    // Collects any message the session would show. Every test here expects none.
    ui::ScopedMessageFake messages;
    ScopedDeviceTimeFake deviceTime;
    // The one emulated device that KKMFiscalRegister talks to. Its journal lists the commands it
    // received.
    ShtrihDevice &device = automation::emulators::shtrihDevice();
    RegisterSettings settings;
    QStringList calls;
    bool factoryFails = false;
};

// What every opening session does, in order: the header carrying the check number passed to open
// ("17"), then connect with the port, baud rate and timeout from settings.
const QStringList kOpen{"setHeader Аптека|ул. Мира, 1|7701|17", "connect COM1 115200 50"};

struct SessionCase
{
    const char *name;
    std::function<void(RegisterSessionTest &)> arrange;
    // When set, run() throws after the print, to show the session still disconnects while the
    // exception unwinds it.
    bool throwsAfterPrint;
    bool opened;
    QStringList calls;       // the session's calls of the register
    QStringList deviceCalls; // the emulated Shtrih-M's journal
    int code;                // what the line's print answered
};

class EachSession : public RegisterSessionTest, public ::testing::WithParamInterface<SessionCase>
{
public:
    // Lets gtest print a failing parameter by its case name instead of its raw bytes.
    friend void PrintTo(const SessionCase &c, std::ostream *os) { *os << c.name; }
};

// Opened: a line is printed (and the test's own error raised after it, when asked
// for); never opened: nothing runs. A register that was made ends disconnected.
TEST_P(EachSession, RunsOnlyWhenOpenAndEndsDisconnected)
{
    const SessionCase &c = GetParam();
    if (c.arrange)
        c.arrange(*this);
    // If this stays empty, open() never returned. The case the_factory_fails expects no throw and
    // a false result, so the session must handle the factory's exception itself.
    std::optional<bool> opened;
    // -1 means nothing was printed. The check below expects -1 whenever the case does not open.
    int code = -1;
    auto run = [&] {
        // The session lives inside the lambda, so its destructor runs both on return and during
        // the throw. That is where the closing disconnect in kPrinted comes from.
        receipt::RegisterSession session(settings, recording());
        opened = session.open(QStringLiteral("17"));
        if (!*opened)
            return;
        // The result is the register's answer to the print, e.g. ShtrihDevice::NoPaper in
        // the_print_fails.
        code = session->printLine(QStringLiteral("Информация"), 2, true);
        if (c.throwsAfterPrint)
            throw std::runtime_error("отказ после печати");
    };
    if (c.throwsAfterPrint) {
        EXPECT_THROW(run(), std::runtime_error);
    } else {
        run();
    }
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, c.opened);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(device.journal().calls(), c.deviceCalls);
    EXPECT_EQ(code, c.opened ? c.code : -1);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

// kShtrihOpen is the device journal for a connect that succeeded. kPrinted is the printed line
// followed by the session's closing disconnect.
const QStringList kShtrihOpen{"Connect", "GetECRStatus"};
const QStringList kPrinted{"printLine Информация", "disconnect"};

// A register that was made ends with disconnect even when open fails. With no driver or a failing
// factory, both lists stay empty. With an unknown speed (12345), the register is called but the
// device journal shows only Disconnect, so no Connect ever reached it. The test register (type 0)
// opens and prints without touching the device.
INSTANTIATE_TEST_SUITE_P(
    Sessions, EachSession,
    ::testing::Values(SessionCase{"no_driver_for_the_type", [](RegisterSessionTest &t) { t.settings.typeKKM = 9; }, false, false, {}, {}, 0},
                      SessionCase{"the_factory_fails", [](RegisterSessionTest &t) { t.factoryFails = true; }, false, false, {}, {}, 0},
                      SessionCase{"the_register_does_not_answer",
                                  [](RegisterSessionTest &t) {
                                      // Connect fails with NoLink. The session still set the
                                      // header and tried to connect, then disconnected, and open
                                      // reports false.
                                      t.device.injectFault(Fault{"Connect", 1, ShtrihDevice::NoLink});
                                  },
                                  false,
                                  false,
                                  kOpen + QStringList{"disconnect"},
                                  {"Connect", "Disconnect"},
                                  0},
                      SessionCase{"a_speed_the_register_has_not",
                                  [](RegisterSessionTest &t) { t.settings.baudRate = QStringLiteral("12345"); },
                                  false,
                                  false,
                                  {"setHeader Аптека|ул. Мира, 1|7701|17", "connect COM1 12345 50", "disconnect"},
                                  {"Disconnect"},
                                  0},
                      SessionCase{"the_print_fails",
                                  [](RegisterSessionTest &t) {
                                      // A failed print still leaves the session opened. The
                                      // NoPaper code comes back to the caller, and disconnect
                                      // still follows.
                                      t.device.injectFault(Fault{"PrintWideString", 1, ShtrihDevice::NoPaper});
                                  },
                                  false, true, kOpen + kPrinted, kShtrihOpen + QStringList{"PrintWideString", "Disconnect"}, ShtrihDevice::NoPaper},
                      SessionCase{"an_error_after_the_print", nullptr, true, true, kOpen + kPrinted, kShtrihOpen + QStringList{"PrintWideString", "Disconnect"},
                                  0},
                      SessionCase{"the_test_register", [](RegisterSessionTest &t) { t.settings.typeKKM = 0; }, false, true, kOpen + kPrinted, {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The settings' text as every register user reads it: a number, trimmed and
// signed as Qt reads one, else 115200; the emulated register gets its speed code.
TEST_F(RegisterSessionTest, BaudRateTextsAsTheRegisterGetsThem)
{
    // Per the table, surrounding spaces and a leading '+' are accepted. Empty text, trailing junk
    // ("9600x") and inner spaces ("96 00") all fall back to 115200. speedCode is the value the
    // emulator records for its BaudRate write.
    const struct
    {
        const char *text;
        int baud;
        int speedCode; // the Shtrih-M's BaudRate
    } cases[] = {
        {"115200", 115200, 6}, {"9600", 9600, 2}, {" 4800 ", 4800, 1},  {"+19200", 19200, 3},
        {"", 115200, 6},       {"x", 115200, 6},  {"9600x", 115200, 6}, {"96 00", 115200, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // baudRateOf is checked on its own first, then through a real session, so both routes must
        // agree.
        EXPECT_EQ(receipt::baudRateOf(QString::fromUtf8(c.text)), c.baud);
        settings.baudRate = QString::fromUtf8(c.text);
        // Cleared on each pass so that calls.value(1) and lastWrite see only this text's session.
        calls.clear();
        device.journal().clear();
        {
            // The inner scope ends the session, and so disconnects it, before the recorded calls
            // are checked.
            receipt::RegisterSession session(settings, recording());
            EXPECT_TRUE(session.open());
        }
        // Index 0 is setHeader, so index 1 is connect. value() returns an empty string when the
        // index is missing, so a missing call fails the comparison instead of crashing.
        EXPECT_EQ(calls.value(1), QStringLiteral("connect COM1 %1 50").arg(c.baud));
        EXPECT_EQ(device.journal().lastWrite(QStringLiteral("BaudRate")).toInt(), c.speedCode);
    }
}

// The unconfirmed-print question asks the register through a session: its answer,
// or none when it is off, absent or does not answer; disconnected in every case.
TEST_F(RegisterSessionTest, RegisterStateForTheUnconfirmedPrintQuestion)
{
    // disconnected is false for "off" and "no driver" because no register is ever made, so calls
    // stays empty. "no answer" made a register, so it must end with disconnect.
    const struct
    {
        const char *name;
        std::function<void(RegisterSessionTest &)> arrange;
        int lastDocument;
        QString numKKM;
        bool disconnected;
    } cases[] = {
        {"answers", nullptr, 41, QStringLiteral("0012345678"), true},
        {"off", [](RegisterSessionTest &t) { t.settings.useKKM = false; }, 0, QString(), false},
        {"no driver", [](RegisterSessionTest &t) { t.settings.typeKKM = 9; }, 0, QString(), false},
        {"no answer",
         [](RegisterSessionTest &t) {
             t.device.injectFault(Fault{"Connect", 1, ShtrihDevice::NoLink});
         },
         0, QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand because every case runs in one test. It resets the emulators and the
        // settings that the previous case's arrange changed.
        SetUp();
        // Set after the reset, so the answering register reports 41 as its last document.
        device.documentNumber = 41;
        calls.clear();
        if (c.arrange)
            c.arrange(*this);
        const RegisterState state = receipt::readRegisterState(settings, recording());
        EXPECT_EQ(state.lastDocument, c.lastDocument);
        EXPECT_EQ(state.numKKM, c.numKKM);
        // The isEmpty guard is needed because last() must not be called on an empty list.
        EXPECT_EQ(!calls.isEmpty() && calls.last() == QStringLiteral("disconnect"), c.disconnected) << calls.join(',').toStdString();
    }
}

} // namespace
