#pragma once

class QTranslator;

namespace ui {

// Loads Qt's own Russian texts (the standard buttons "Да", "Нет", "Отмена",
// the file dialogs) into the application, from Qt's translations folder.
// Answers the installed translator (owned by the application), or nullptr
// when the translation is not installed.
QTranslator *installQtTranslations();

}
