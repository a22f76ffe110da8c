#pragma once
#include "data/invoice/InvoiceDocument.h"

#include <functional>

class QIODevice;

namespace invoice {

// How the bytes of an invoice become text.
enum class TextEncoding {
    AsWritten,   // as XML reads them: the byte-order mark, else the declaration, else UTF-8
    Windows1251, // the system's own files that declare no encoding
};

// What the bytes of a seekable device say, read from its current position: Windows-1251
// when there is neither a byte-order mark nor a declared encoding and the bytes are no
// UTF-8. The device is left at the document's first character (blanks before it skipped).
TextEncoding encodingOf(QIODevice &device);

using LineHandler = std::function<void(const FieldSet &line)>;

// Reads one invoice from the device as a stream, so that memory does not grow with the
// file: the root's PointID and the header go to the result, each child of "Строки" to
// onLine (when set) as soon as it ends. The whole document is checked: no DTD, no entity
// references, at most kMaxInvoiceDepth levels and maxBytes bytes. onLine's exceptions pass.
ReadResult readInvoice(QIODevice &device, TextEncoding encoding, qint64 maxBytes, const LineHandler &onLine);

}
