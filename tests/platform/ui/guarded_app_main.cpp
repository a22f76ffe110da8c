// The application object of both programs, asked for the texts of a question
// box's standard buttons; prints them separated by "|".
#include "platform/ui/HandlerGuard.h"
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

int main(int argc, char **argv)
{
    ui::GuardedApplication app(argc, argv);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList texts;
    for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        texts << box.button(button)->text().remove(QLatin1Char('&'));
    std::fputs(texts.join(QLatin1Char('|')).toUtf8().constData(), stdout);
    return 0;
}
