/*
 * The real beeper plays the platform's alert sound through QApplication::beep().
 */
#include "platform/ui/Beeper.h"
#include <QApplication>

namespace ui {

void SystemBeeper::beep() { QApplication::beep(); }

}
