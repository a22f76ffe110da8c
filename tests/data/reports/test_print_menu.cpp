/*
 * Tests BuildPrintMenu, which refills a form's popup with one item per report template in the
 * templates folder, chosen by the form's window title and a suffix, followed by a separator and
 * "Оформить отчет". The stock screen also gets a price-tag item first. The fixture points the
 * folder setting at a temporary folder and replaces the report dialog runner and error reporter,
 * so dialogs are recorded by object name and errors are collected instead of shown. Also checks
 * how templatesFolder trims the setting and how templatePath joins names.
 */
#include "data/ui/PrintMenu.h"
#include "data/reports/TemplatesFolder.h"
#include "platform/report/Report.h"
#include "platform/report/UiHooks.h"
#include "tests/platform/report/ReportFixtures.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class FolderSetting : public ITemplatesFolderSetting
{
public:
    QString text;
    QString dirFormsText() const override { return text; }
};

// Stands for the stock-balances screen: it has ShowPrintList.
class StockScreen : public QWidget
{
    Q_OBJECT
public:
    // Q_OBJECT puts ShowPrintList into the meta-object. Triggering the price-tag item must reach
    // it, and shown counts each time it does.
    int shown = 0;
public slots:
    void ShowPrintList() { ++shown; }
};

struct PrintMenus : ::testing::Test
{
    QTemporaryDir dir;
    sys::ScopedFake<TemplatesFolderSlot, FolderSetting> setting;
    QStringList dialogs;
    QStringList errors;
    QString previewedFile;

    void SetUp() override
    {
        setting.text = dir.path();
        // Accepts every dialog without showing it, keeping its object name, e.g. "frmPreview" or
        // "frmDesigner".
        report::setDialogRunner([this](QDialog &d) {
            dialogs << d.objectName();
            return int(QDialog::Accepted);
        });
        report::setErrorReporter([this](const QString &t) { errors << t; });
    }
    void TearDown() override
    {
        // Cleared so that no later test calls lambdas that captured this fixture.
        report::setDialogRunner({});
        report::setErrorReporter({});
    }
    void addTemplate(const QString &name, const QString &fixture = QStringLiteral("price_tags.fr3"))
    {
        // A failed ASSERT here only leaves this helper, and the test goes on.
        ASSERT_TRUE(QFile::copy(reporttest::fixture(fixture), dir.filePath(name)));
    }
    static QStringList captions(const QMenu &menu)
    {
        QStringList out;
        for (const QAction *a : menu.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    static QAction *item(const QMenu &menu, const QString &caption)
    {
        for (QAction *a : menu.actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
};

} // namespace

TEST_F(PrintMenus, EachScreenListsItsOwnTemplates)
{
    const struct
    {
        const char *caption;
        const char *suffix;
    } screens[] = {
        {"Текущие остатки", ""},
        {"Чек", ""},
        {"Инвентаризация", ""},
        {"Расходная накладная", ""},
        {"Выручка", ""},
        {"Документы", "_Приходные"},
        {"Документы", "_Расходные"},
        {"Товары", "_Картотека"},
        {"Товары", "_Продажи"},
    };
    // Each screen gets its own two templates. The file with another prefix and the .txt file must
    // never appear in any menu.
    for (const auto &s : screens)
        for (const char *title : {"Реестр", "Акт списания"})
            addTemplate(QStringLiteral("КвиронУчет_%1%2_%3.fr3").arg(QString::fromUtf8(s.caption), QString::fromUtf8(s.suffix), QString::fromUtf8(title)));
    addTemplate(QStringLiteral("Отчеты регистратора_Реестр.fr3"));
    addTemplate(QStringLiteral("КвиронУчет_Чек_Реестр.txt"));
    for (const auto &s : screens) {
        QWidget form;
        form.setWindowTitle(QString::fromUtf8(s.caption));
        QMenu popup(&form);
        // An existing item must be gone afterwards: the four entries counted below leave no room
        // for it.
        popup.addAction(QStringLiteral("старый пункт"));
        BuildPrintMenu(&form, &popup, QString::fromUtf8(s.suffix));
        QStringList got = captions(popup);
        ASSERT_EQ(got.size(), 4) << s.caption << s.suffix << got.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(got.mid(2), (QStringList{QStringLiteral("-"), QStringLiteral("Оформить отчет")}));
        // The order of the template items is not asserted, so they are sorted before comparing.
        got = got.mid(0, 2);
        got.sort();
        EXPECT_EQ(got, (QStringList{QStringLiteral("Акт списания"), QStringLiteral("Реестр")})) << s.caption << s.suffix;
    }
}

TEST_F(PrintMenus, StockScreenStartsWithThePriceTagItem)
{
    addTemplate(QStringLiteral("КвиронУчет_Текущие остатки_Остатки.fr3"));
    StockScreen form;
    form.setWindowTitle(QStringLiteral("Текущие остатки"));
    QMenu popup(&form);
    BuildPrintMenu(&form, &popup, QString());
    EXPECT_EQ(captions(popup),
              (QStringList{QStringLiteral("Напечатать ценники/этикетки"), QStringLiteral("Остатки"), QStringLiteral("-"), QStringLiteral("Оформить отчет")}));
    popup.actions().first()->trigger();
    EXPECT_EQ(form.shown, 1);
}

TEST_F(PrintMenus, MissingFolderLeavesTheFixedItems)
{
    // With a missing folder, only the fixed items remain, and the stock screen also keeps its
    // price-tag item.
    setting.text = dir.filePath(QStringLiteral("нет такой папки"));
    QWidget form;
    form.setWindowTitle(QStringLiteral("Чек"));
    QMenu popup(&form);
    BuildPrintMenu(&form, &popup, QString());
    EXPECT_EQ(captions(popup), (QStringList{QStringLiteral("-"), QStringLiteral("Оформить отчет")}));
    StockScreen stock;
    stock.setWindowTitle(QStringLiteral("Текущие остатки"));
    QMenu stockPopup(&stock);
    BuildPrintMenu(&stock, &stockPopup, QString());
    EXPECT_EQ(captions(stockPopup), (QStringList{QStringLiteral("Напечатать ценники/этикетки"), QStringLiteral("-"), QStringLiteral("Оформить отчет")}));
}

TEST_F(PrintMenus, ItemPrintsTheTemplateItListedAndAddsSortFunctionOnce)
{
    addTemplate(QStringLiteral("КвиронУчет_Документы_Приходные_Реестр.fr3"));
    addTemplate(QStringLiteral("КвиронУчет_Документы_Расходные_Реестр.fr3"), QStringLiteral("all_objects.fr3"));
    QWidget form;
    form.setWindowTitle(QStringLiteral("Документы"));
    // The form's Report child is the component the items load and print. firstReportOf must find
    // it.
    auto *component = new report::Report(&form);
    QMenu incoming(&form), outgoing(&form);
    BuildPrintMenu(&form, &incoming, QStringLiteral("_Приходные"));
    BuildPrintMenu(&form, &outgoing, QStringLiteral("_Расходные"));

    // Triggering loads that item's own file and runs the preview dialog, even though the two menus
    // share one form and one caption.
    item(outgoing, QStringLiteral("Реестр"))->trigger();
    EXPECT_EQ(component->fileName(), dir.filePath(QStringLiteral("КвиронУчет_Документы_Расходные_Реестр.fr3")));
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("frmPreview")});
    item(incoming, QStringLiteral("Реестр"))->trigger();
    EXPECT_EQ(component->fileName(), dir.filePath(QStringLiteral("КвиронУчет_Документы_Приходные_Реестр.fr3")));

    // After two prints, tag is 1 and functions holds SortByColumns only once.
    EXPECT_EQ(component->tag(), 1);
    const auto &functions = component->functions();
    ASSERT_EQ(functions.size(), 1);
    EXPECT_EQ(functions[0].name, QStringLiteral("SortByColumns"));
    EXPECT_EQ(functions[0].declaration, QStringLiteral("procedure SortByColumns(SortCols, SortOrder: string);"));
    EXPECT_EQ(functions[0].category, QStringLiteral("Отчеты"));
    EXPECT_EQ(functions[0].description, QStringLiteral("Сортировка набора данных по колонкам"));
}

TEST_F(PrintMenus, VanishedOrBrokenTemplatesAndDesign)
{
    addTemplate(QStringLiteral("КвиронУчет_Чек_Удален.fr3"));
    addTemplate(QStringLiteral("КвиронУчет_Чек_Сломан.fr3"), QStringLiteral("broken.fr3"));
    QWidget form;
    form.setWindowTitle(QStringLiteral("Чек"));
    auto *component = new report::Report(&form);
    QMenu popup(&form);
    BuildPrintMenu(&form, &popup, QString());
    // The file is removed after the menu was built. Its item then does nothing: no dialog and no
    // error.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("КвиронУчет_Чек_Удален.fr3"))));
    item(popup, QStringLiteral("Удален"))->trigger();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_TRUE(errors.isEmpty());

    // A broken template gives one error naming its file, and no preview.
    item(popup, QStringLiteral("Сломан"))->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("КвиронУчет_Чек_Сломан.fr3")));
    EXPECT_TRUE(dialogs.isEmpty());

    // The design item opens the designer on the form's first Report component.
    item(popup, QStringLiteral("Оформить отчет"))->trigger();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("frmDesigner")});
    EXPECT_EQ(printmenu::firstReportOf(&form), component);

    // A form without a report component: nothing happens.
    QWidget bare;
    bare.setWindowTitle(QStringLiteral("Чек"));
    QMenu barePopup(&bare);
    BuildPrintMenu(&bare, &barePopup, QString());
    dialogs.clear();
    item(barePopup, QStringLiteral("Оформить отчет"))->trigger();
    EXPECT_TRUE(dialogs.isEmpty());
}

// A trailing '/' or '\' is dropped, repeated ones too, except at a root such as "/" or "C:\".
// templatePath does not double the separator after "/".
TEST(TemplatesFolder, TrailingDelimitersGoExceptAtARoot)
{
    const struct
    {
        const char *setting, *folder;
    } cases[] = {{"/srv/forms/", "/srv/forms"}, {"/srv/forms", "/srv/forms"}, {"/srv/forms//", "/srv/forms"}, {"/", "/"}, {"C:\\", "C:\\"},
                 {"D:\\Forms\\", "D:\\Forms"}};
    for (const auto &c : cases) {
        sys::ScopedFake<TemplatesFolderSlot, FolderSetting> setting;
        setting.text = QString::fromUtf8(c.setting);
        EXPECT_EQ(reports::templatesFolder(), QString::fromUtf8(c.folder)) << c.setting;
    }
    EXPECT_EQ(reports::templatePath(QStringLiteral("/"), QStringLiteral("a.fr3")), QStringLiteral("/a.fr3"));
    EXPECT_EQ(reports::templatePath(QStringLiteral("/srv"), QStringLiteral("a.fr3")), QStringLiteral("/srv/a.fr3"));
}

#include "test_print_menu.moc"
