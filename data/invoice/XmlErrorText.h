#pragma once
#include <QString>

class QXmlStreamReader;

namespace invoice {

// The reader's error in Russian with the line it stopped at: the parser's own English
// texts are translated, one it does not know is named only as a broken file.
QString xmlErrorText(const QXmlStreamReader &reader);

}
