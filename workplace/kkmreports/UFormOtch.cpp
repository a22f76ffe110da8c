/*
 * Runs the register reports dialog: each of three large buttons passes its tag 1, 2 or 3 to
 * sBitBtn1Click, which opens a register session, prints the X, Z or section report and closes the
 * dialog. FormShow reads the desk settings through the links, copies the two Z-report options into
 * disabled check boxes and, when the register is in use, shows the sum it holds. Register work
 * runs under LongTaskGuard, which also stops reject from closing the dialog while a report runs,
 * and execute returns the last attempted tag or 0.
 */
#include "workplace/kkmreports/UFormOtch.h"

#include "data/receipt/RegisterSession.h"
#include "data/revenue/KKMInfoSql.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/sys/LongTaskGuard.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "workplace/payment/KKMFiscalRegister.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>


TfrmKKMOtch::TfrmKKMOtch(fb::Attachment &db, fb::Transaction &tr, QWidget *parent) : QDialog(parent), db_(db), tr_(tr)
{
    setObjectName(QStringLiteral("frmKKMOtch"));
    setWindowTitle(QStringLiteral("Отчеты ККМ"));
    sBitBtn1 = ui::named<QPushButton>("sBitBtn1", QStringLiteral("X-отчет"), this);
    sBitBtn2 = ui::named<QPushButton>("sBitBtn2", QStringLiteral("Z-отчет"), this);
    sBitBtn3 = ui::named<QPushButton>("sBitBtn3", QStringLiteral("Отчет по секциям"), this);
    auto *buttons = new QHBoxLayout;
    // The tag is captured by value in each handler, so the buttons send 1, 2 and 3, the cases of
    // printReport.
    int tag = 1;
    for (QPushButton *button : {sBitBtn1, sBitBtn2, sBitBtn3}) {
        button->setProperty("Tag", tag);
        button->setMinimumHeight(button->sizeHint().height() * 3);
        QFont font = button->font();
        font.setPointSize(font.pointSize() + 4);
        button->setFont(font);
        connect(button, &QPushButton::clicked, this, ui::guard([this, tag] { sBitBtn1Click(tag); }));
        buttons->addWidget(button);
        ++tag;
    }
    cbExtendedZOtch = ui::named<QCheckBox>("cbExtendedZOtch", QStringLiteral("Расширенная информация после снятия Z-отчета"), this);
    cbBackupWithZOtch = ui::named<QCheckBox>("cbBackupWithZOtch", QStringLiteral("Создавать архивную копию базы при снятии Z-отчета"), this);
    // Both options are shown only; FormShow sets them from the settings and printReport reads them
    // back.
    cbExtendedZOtch->setEnabled(false);
    cbBackupWithZOtch->setEnabled(false);
    lblKKMSumm = ui::named<QLabel>("lblKKMSumm", QString(), this);
    lblKKMSumm->setAlignment(Qt::AlignCenter);
    QFont big = lblKKMSumm->font();
    big.setPointSize(big.pointSize() + 8);
    lblKKMSumm->setFont(big);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(cbExtendedZOtch);
    layout->addWidget(cbBackupWithZOtch);
    layout->addWidget(lblKKMSumm);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmKKMOtch::~TfrmKKMOtch() = default;

int TfrmKKMOtch::execute()
{
    ui::guarded([this] { FormShow(); });
    ui::runModal(*this);
    return lastReportKind_;
}

void TfrmKKMOtch::reject()
{
    if (LongTaskGuard::isRunning())
        return;
    QDialog::reject();
}

FiscalRegisterFactory TfrmKKMOtch::registers() const { return links_.registers ? links_.registers : FiscalRegisterFactory(&KKMFiscalRegister::create); }

void TfrmKKMOtch::FormShow()
{
    // Reset on each showing, so execute returns 0 unless a report is attempted during this
    // showing.
    lastReportKind_ = 0;
    const DeskSettings settings = links_.settings ? links_.settings() : DeskSettings{};
    lblKKMSumm->clear();
    if (settings.useKKM) {
        LongTaskGuard guard;
        if (guard.acquired()) {
            receipt::RegisterSession session(settings, registers());
            if (session.open()) {
                const double sum = session->sumRegistration();
                // Two decimals with the locale's separator: a sum of 1234.5 formats as "1234.50"
                // and, under the Russian default locale set at start-up, shows as "1234,50".
                lblKKMSumm->setText(QStringLiteral("Сумма в ККМ - ") + QString::asprintf("%.2f", sum).replace(u'.', QLocale().decimalPoint()));
            }
        }
    }
    cbBackupWithZOtch->setChecked(settings.backupWithZOtch);
    cbExtendedZOtch->setChecked(settings.extendedZOtch);
}

void TfrmKKMOtch::sBitBtn1Click(int tag)
{
    const DeskSettings settings = links_.settings ? links_.settings() : DeskSettings{};
    if (!settings.useKKM)
        return;
    LongTaskGuard guard;
    if (!guard.acquired())
        return;
    // Whatever follows the report fails, the register's session is ended and the
    // port released before the error is shown.
    std::exception_ptr failure;
    bool connected = false;
    {
        receipt::RegisterSession session(settings, registers());
        connected = session.open();
        if (connected) {
            // Set before the report runs, so a report that throws still counts as attempted and
            // execute returns its tag.
            lastReportKind_ = tag;
            try {
                session->startWork();
                printReport(tag, session.device());
            } catch (...) {
                failure = std::current_exception();
            }
            session->endWork();
        }
    }
    // On a failed connection the dialog stays open for another try.
    if (!connected) {
        ui::showMessage(QStringLiteral("Ошибка"), QStringLiteral("Не могу подключитья к ККМ"), ui::Icon::Warning);
        return;
    }
    // The dialog is closing before the stored error propagates out of the click handler.
    accept();
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmKKMOtch::printReport(int tag, FiscalRegister &device)
{
    switch (tag) {
    case 1: device.xReport(); break;
    case 2:
        // After a Z report the information block and the backup follow only when their check
        // boxes, set from the settings, are ticked; the backup also needs its link.
        device.zReport();
        if (cbExtendedZOtch->isChecked())
            printInfoBlock(device);
        if (cbBackupWithZOtch->isChecked() && links_.backupDatabase)
            links_.backupDatabase();
        break;
    case 3: device.sectionReport(); break;
    default: break;
    }
}

void TfrmKKMOtch::printInfoBlock(FiscalRegister &device)
{
    device.feedLines(3);
    device.printLine(QStringLiteral("Информация"), 2, true);
    QList<InfoGroup> groups;
    {
        // Queried by the register's number; each row's five columns become one InfoGroup, and
        // infoBlockLines turns the groups into the aligned lines printed between two three-line
        // feeds.
        tr_.ensureStarted();
        fb::Statement info(db_, tr_, QString::fromUtf8(kkminfosql::kInfoKKM));
        info.setParam(QStringLiteral("NUM_KKM"), device.kkmNumber());
        info.execute();
        while (info.next()) {
            groups.append({info.value(0).toString(), info.value(1).toString(), info.value(2).toString(), info.value(3).toDouble(), info.value(4).toDouble()});
        }
        info.close();
    }
    for (const InfoLine &line : infoBlockLines(groups))
        device.printLine(line.text, line.align, line.wide);
    device.feedLines(3);
}
