#include "tests/common/TestEnv.h"
#include "tests/scripts/ScriptRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct LayerCheck
{
    int exitCode = -1;
    QStringList wrong; // the "wrong: ..." lines
    QString output;
};

LayerCheck checkLayers(const QString &tree)
{
    const scriptrun::Run run = scriptrun::script(QStringLiteral("check-layers.sh"), {tree});
    // Aggregate initialisation in field order: exitCode, wrong, output.
    return {run.exitCode, run.lines(QStringLiteral("wrong: ")), run.output};
}

TEST(CheckLayers, RealTreeHasNoWrongInclude)
{
    const LayerCheck run = checkLayers(testenv::sourceDir());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.wrong.isEmpty());
    // Besides passing, the real-tree output must contain the text "workplace -> data/ui", so the
    // test depends on that exact wording.
    EXPECT_TRUE(run.output.contains(QStringLiteral("workplace -> data/ui"))) << run.output.toStdString();
}

TEST(CheckLayers, FixtureTreeFailsOnEachWrongInclude)
{
    // The expected lines are ordered by file and then by line, and the comparison is exact, so a
    // change in the script's order or wording fails here. The relative ../ui/Window.h from data/db
    // is reported as a use of data/ui.
    const LayerCheck run = checkLayers(testenv::fixture(QStringLiteral("layers/wrong")));
    EXPECT_EQ(run.exitCode, 1);
    const QStringList expected{
        QStringLiteral("wrong: data/db/Module.cpp:2: data may not use data/ui (../ui/Window.h)"),
        QStringLiteral("wrong: data/db/Module.cpp:3: widget header <QLabel> in a folder without widgets"),
        QStringLiteral("wrong: data/grid/Grid.cpp:2: widget part platform/grid/View.h in a file without widgets"),
        QStringLiteral("wrong: drivers/Driver.cpp:2: drivers may not use data (data/db/Module.h)"),
        QStringLiteral("wrong: platform/grid/Model.cpp:2: widget part platform/grid/View.h in a file without widgets"),
        QStringLiteral("wrong: platform/grid/Model.cpp:3: widget header <QTableView> in a folder without widgets"),
        QStringLiteral("wrong: platform/sys/Clock.cpp:2: platform may not use data (data/db/Module.h)"),
        QStringLiteral("wrong: sync/main.cpp:2: sync may not use workplace (workplace/MainForm.h)"),
    };
    EXPECT_EQ(run.wrong, expected) << run.output.toStdString();
}

struct EdgeCase
{
    const char *name;
    const char *file;    // the including file, below the tree
    const char *include; // the include line
    bool allowed;
};

class OneInclude : public ::testing::TestWithParam<EdgeCase>
{};

TEST_P(OneInclude, IsAllowedOrRefused)
{
    const EdgeCase &c = GetParam();
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    // Each scratch tree holds a single file whose first line is the include under test.
    ASSERT_TRUE(scriptrun::writeFile(tree.filePath(QString::fromLatin1(c.file)), QByteArray(c.include) + '\n'));
    const LayerCheck run = checkLayers(tree.path());
    EXPECT_EQ(run.exitCode, c.allowed ? 0 : 1) << run.output.toStdString();
    // A refused include must give exactly one "wrong: " line, and an allowed one none.
    EXPECT_EQ(run.wrong.size(), c.allowed ? 0 : 1) << run.output.toStdString();
}

// These cases fix the rules. Platform uses only platform. Data uses platform but not drivers,
// workplace or data/ui, and may include a QtGui header such as QColor but no widget or
// print-support header. platform/grid may include widget headers but platform/db may not. data/ui
// uses data and widgets but not drivers. Drivers use data/text but not data/db or workplace.
// Workplace uses drivers and data/ui. Sync uses data but not workplace. Relative includes are
// resolved from the file's folder, and an include that reaches none of these folders is allowed.
const EdgeCase kEdges[] = {
    {"PlatformUsesPlatform", "platform/ui/A.cpp", "#include \"platform/sys/B.h\"", true},
    {"PlatformUsesTextHelpers", "platform/db/A.cpp", "#include \"data/text/TextUtils.h\"", false},
    {"PlatformUsesDrivers", "platform/report/A.cpp", "#include \"drivers/UKPObject.h\"", false},
    {"PlatformUsesTests", "platform/sys/A.cpp", "#include \"tests/support/X.h\"", false},
    {"DataUsesPlatform", "data/receipt/A.cpp", "#include \"platform/db/Statement.h\"", true},
    {"DataUsesDrivers", "data/receipt/A.cpp", "#include \"drivers/UKPObject.h\"", false},
    {"DataUsesWorkplace", "data/stock/A.cpp", "#include \"workplace/UFormCheck.h\"", false},
    {"DataUsesItsWindows", "data/grid/A.cpp", "#include \"data/ui/grid/GridSettings.h\"", false},
    {"DataIncludesAWidget", "data/grid/A.h", "#include <QPushButton>", false},
    {"DataIncludesAWidgetByModule", "data/net/A.cpp", "#include <QtWidgets/QDialog>", false},
    {"DataIncludesPrintSupport", "data/reports/A.cpp", "#include <QPrinter>", false},
    {"DataIncludesGui", "data/grid/A.cpp", "#include <QColor>", true},
    {"PlatformDbIncludesAWidget", "platform/db/A.cpp", "#include <QWidget>", false},
    {"PlatformGridIncludesAWidget", "platform/grid/A.cpp", "#include <QTableView>", true},
    {"DataWindowsUseData", "data/ui/A.cpp", "#include \"data/db/UData.h\"", true},
    {"DataWindowsIncludeWidgets", "data/ui/A.cpp", "#include <QDialog>", true},
    {"DataWindowsUseDrivers", "data/ui/A.cpp", "#include \"drivers/UKPObject.h\"", false},
    {"DriversUseTextHelpers", "drivers/A.cpp", "#include \"data/text/TextUtils.h\"", true},
    {"DriversUseTheDataModule", "drivers/A.cpp", "#include \"data/db/UData.h\"", false},
    {"DriversUseTheScreens", "drivers/A.cpp", "#include \"workplace/UFormCheck.h\"", false},
    {"WorkplaceUsesAll", "workplace/A.cpp", "#include \"drivers/UKPObject.h\"", true},
    {"WorkplaceUsesDataWindows", "workplace/config/A.cpp", "#include \"data/ui/PrintMenu.h\"", true},
    {"SyncUsesData", "sync/A.cpp", "#include \"data/webservice/WebServiceRequests.h\"", true},
    {"SyncUsesWorkplace", "sync/A.cpp", "#include \"workplace/UMainForm.h\"", false},
    {"RelativeIncludeClimbsOut", "data/db/A.cpp", "#include \"../../workplace/UMainForm.h\"", false},
    {"RelativeIncludeInItsFolder", "platform/db/A.cpp", "#include \"Statement.h\"", true},
    {"ExternalHeader", "platform/db/A.cpp", "#include \"firebird/Interface.h\"", true},
};

INSTANTIATE_TEST_SUITE_P(Layers, OneInclude, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<EdgeCase> &info) { return std::string(info.param.name); });

}
