#include <QByteArray>
#include <QtGlobal>

// The registry reads the switch on first use; set it before any test runs.
static const bool emulatorsOn = qputenv("KVIRON_DEVICE_EMULATORS", QByteArray("1"));
