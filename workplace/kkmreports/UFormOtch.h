#pragma once
#include "data/receipt/FiscalRegister.h"
#include "workplace/model/DeskSettings.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
namespace fb {
class Attachment;
class Transaction;
}

// What the register reports window uses of the rest of the program.
struct KKMOtchLinks
{
    std::function<DeskSettings()> settings; // the settings form's values
    // A new register of the type; KKMFiscalRegister::create when unset.
    FiscalRegisterFactory registers;
    std::function<void()> backupDatabase; // BackupDatabase with the prefix "kvirondesk"
};

// "Отчеты ККМ": the X, Z and section reports of the register, the information
// block and the backup after a Z report.
class TfrmKKMOtch final : public QDialog
{
    Q_OBJECT
public:
    TfrmKKMOtch(fb::Attachment &db, fb::Transaction &tr, QWidget *parent = nullptr);
    ~TfrmKKMOtch() override;

    void setLinks(KKMOtchLinks links) { links_ = std::move(links); }

    // Shows the window modally; the report printed (1 X, 2 Z, 3 sections) or 0.
    int execute();
    void FormShow();
    void sBitBtn1Click(int tag);
    int LastReportKind() const { return lastReportKind_; }
    // Esc and closing the window wait for a running report (and its backup).
    void reject() override;

    QPushButton *sBitBtn1;
    QPushButton *sBitBtn2;
    QPushButton *sBitBtn3;
    QLabel *lblKKMSumm;
    QCheckBox *cbExtendedZOtch;
    QCheckBox *cbBackupWithZOtch;

private:
    FiscalRegisterFactory registers() const;
    // The report of the tag, with what follows a Z report.
    void printReport(int tag, FiscalRegister &device);
    void printInfoBlock(FiscalRegister &device);

    fb::Attachment &db_;
    fb::Transaction &tr_;
    KKMOtchLinks links_;
    int lastReportKind_ = 0;
};
