#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace fb {
class Attachment;
}

// The incoming document typed in by hand: a "|"-separated Windows-1251 text file whose
// first line is a header, then one line per stock line (trade name | whole quantity |
// supplier's price).
namespace invoice {

struct ManualLine
{
    int lineNumber = 0; // in the file, from 1
    QString tradeName;
    int qnt = 0;
    double price = 0;
};

// A file line that does not read, or a database error at a line: the whole file is undone.
class ManualInvoiceError : public std::runtime_error
{
public:
    ManualInvoiceError(int lineNumber, const QString &message);
    int lineNumber() const { return lineNumber_; }
    const QString &message() const { return message_; }

private:
    int lineNumber_;
    QString message_;
};

// The lines of the file (CR LF, LF or CR line ends; blank lines skipped). Throws
// ManualInvoiceError for a line whose quantity is no whole number or whose price is no number.
QList<ManualLine> parseManualInvoice(const QByteArray &bytes);

// Writes the document and its lines in one transaction and answers the document's id,
// a negative one taken from GEN_TBL_PRIHOD_DOC_ID stepped by -1 past the ids in use.
// Trade names the catalogue lacks are created with SERVER_ID = -ID, so that the catalogue
// load and the invoice import never take them for names of the web service. Throws
// ManualInvoiceError (nothing written) when a line fails.
int storeManualInvoice(fb::Attachment &db, const QString &numDoc, const QString &distribName, const QList<ManualLine> &lines);

}
