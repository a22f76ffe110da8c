#include "DeskStart.h"

#include "workplace/main/DeskStartUp.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"
#include "workplace/naklad/UNakladQuestion.h"
#include "workplace/receipt/UFormCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

class DeskStartUp : public DeskStart
{};

// What exists when the password edit is first painted.
class PromptPaint final : public QObject
{
public:
    PromptPaint() { qApp->installEventFilter(this); }
    ~PromptPaint() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("edtPassword")) {
            painted = true;
            const QWidget *main = static_cast<QWidget *>(watched)->window();
            enterEnabled = main->findChild<QPushButton *>("btnEnter")->isEnabled();
            receiptMade = main->findChild<TfrmCheck *>() != nullptr;
        }
        return false;
    }

    bool painted = false;
    bool enterEnabled = false;
    bool receiptMade = true;
};

TEST_F(DeskStartUp, PromptIsPaintedBeforeTheOtherWindowsWhichAreReadyForTheLogin)
{
    frmNakladQuestion = nullptr;
    {
        const PromptPaint prompt;
        window = desk::openMainWindow();
        EXPECT_TRUE(prompt.painted);
        EXPECT_TRUE(prompt.enterEnabled);
        EXPECT_FALSE(prompt.receiptMade);
    }
    desk::createOtherWindows(*window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(frmNakladQuestion, nullptr);
    EXPECT_EQ(frmNakladQuestion->parentWidget(), window.get());
    ASSERT_NE(window->workForm(tabs::Tab::Check), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();

    login("1");
    EXPECT_EQ(window->model()->currentUser().name, QStringLiteral("Администратор"));
    EXPECT_EQ(activeTab(), QStringLiteral("Чек кассы"));
    EXPECT_TRUE(window->workForm(tabs::Tab::Check)->isVisible());
}

}
