#pragma once
#include <QString>

namespace reports {

// A template that is there but cannot be loaded: what was not done, then the
// report platform's error, which names the file and the fault.
inline QString templateRefusal(const QString &notDone, const QString &loadError) { return QStringLiteral("%1. %2").arg(notDone, loadError); }

inline const QString PrintCancelledText = QStringLiteral("Печать отменена");
inline const QString DesignCancelledText = QStringLiteral("Печатная форма не открыта в редакторе");
inline const QString ItemisedReceiptNotPrintedText = QStringLiteral("Товарный чек не напечатан");

}
