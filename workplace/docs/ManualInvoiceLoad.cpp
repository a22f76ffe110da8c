/*
 * Runs the manual invoice load as a chain of steps, and any step can end it with nothing: two text
 * prompts, a file picker, opening the file, then parsing its whole contents and storing the parsed
 * lines. Cancelling a prompt or the picker ends the load without a message. An error box appears
 * only when the file cannot be opened or when parsing or storing throws ManualInvoiceError.
 */
#include "workplace/docs/ManualInvoiceLoad.h"

#include "data/invoice/ManualInvoice.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QFile>
#include <QFileDialog>

namespace {

std::optional<QString> askNonEmpty(const QString &caption, const QString &label)
{
    // An empty answer counts as a cancelled prompt, so a blank number or supplier stops the load.
    const std::optional<QString> answer = ui::askText(caption, label);
    if (!answer || answer->isEmpty())
        return std::nullopt;
    return answer;
}

std::optional<QString> pickFile(QWidget *parent)
{
    QFileDialog LoadNaklad(parent, QStringLiteral("Выберите файл с накладной"));
    LoadNaklad.setObjectName(QStringLiteral("LoadNaklad"));
    LoadNaklad.setOption(QFileDialog::DontUseNativeDialog);
    LoadNaklad.setFileMode(QFileDialog::ExistingFile);
    LoadNaklad.setAcceptMode(QFileDialog::AcceptOpen);
    LoadNaklad.setDefaultSuffix(QStringLiteral("csv"));
    // A dialog accepted with no selected file counts as cancelled.
    if (ui::runModal(LoadNaklad) != QDialog::Accepted || LoadNaklad.selectedFiles().isEmpty())
        return std::nullopt;
    return LoadNaklad.selectedFiles().first();
}

void showError(const QString &text) { ui::showMessage(QStringLiteral("Ошибка"), text, ui::Icon::Error); }

}

std::optional<int> desk::loadManualInvoice(fb::Attachment &db, QWidget *parent)
{
    const auto numDoc = askNonEmpty(QStringLiteral("Введите номер накладной"), QStringLiteral("Номер накладной"));
    if (!numDoc)
        return std::nullopt;
    const auto distrib = askNonEmpty(QStringLiteral("Введите поставщика"), QStringLiteral("Поставщик"));
    if (!distrib)
        return std::nullopt;
    const auto path = pickFile(parent);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("Не удалось прочитать файл ") + *path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    // Only ManualInvoiceError is caught here; any other exception from parsing or storing passes
    // to the caller.
    try {
        const QList<invoice::ManualLine> lines = invoice::parseManualInvoice(file.readAll());
        return invoice::storeManualInvoice(db, *numDoc, *distrib, lines);
    } catch (const invoice::ManualInvoiceError &error) {
        showError(QStringLiteral("Накладная не загружена. ") + error.message());
        return std::nullopt;
    }
}
