// Scanning in a real session, over our source manager and SANE's test
// device made slow: closing the source's window while a page is read
// cancels the page, however the window is closed; a scanner driver killed
// during a page costs the scan, not the editor.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "session/session_fixture.h"
#include "support/child_processes.h"

namespace quorvane::session {
namespace {

constexpr const char* SystemTestConfig = "/etc/sane.d/test.conf";
constexpr int Width = 400, Height = 300;
constexpr std::uint32_t Blue = 0x0000ff;

class ScanTest : public SessionTest {
public:
    void SetUp() override {
        SessionTest::SetUp();
        if (IsSkipped()) return;
#ifndef QUORVANE_SOURCE_MANAGER_DIR
        GTEST_SKIP() << "the source manager is not built (no SANE headers)";
#else
        if (!std::filesystem::exists(SystemTestConfig)) GTEST_SKIP() << "SANE's test device is not installed";
        // Only the test device.
        std::filesystem::create_directories(Sane());
        std::ofstream(Sane() / "dll.conf") << "test\n";
        environment_ = {{"SANE_CONFIG_DIR", Sane().string()}, {"QUORVANE_TWAIN_DIR", QUORVANE_SOURCE_MANAGER_DIR}};
#endif
    }

    std::filesystem::path Sane() const { return folder_ / "sane"; }

    // The test device's configuration: the system's, with these changes.
    void Configure(std::map<std::string, std::string> changes) {
        changes.emplace("test-picture", "\"Color pattern\"");
        std::ifstream system(SystemTestConfig);
        std::ofstream config(Sane() / "test.conf");
        for (std::string line; std::getline(system, line);) {
            const auto change = changes.find(line.substr(0, line.find(' ')));
            config << (change != changes.end() ? change->first + " " + change->second : line) << "\n";
        }
    }

    // Scan, Select in the select dialog, then Scan in the source window; the
    // source window once it shows that the page is being read.
    std::optional<Window> StartScan() {
        Menu("alt+s", {"s"});
        const Window select = ExpectWindow("Select Source");
        if (!X().Activate(select)) return std::nullopt;
        X().Key("alt+s");
        const std::optional<Window> source = SourceWindow();
        if (!source || !X().Activate(*source)) return std::nullopt;
        const Pixels ready = X().Grab(X().Geometry(*source));
        X().Key("alt+s");
        if (!WaitFor([&] { return X().Grab(X().Geometry(*source)) != ready; })) return std::nullopt;
        return source;
    }
    std::optional<Window> SourceWindow() {
        return TheEditor().WaitForWindow([](const std::string& title) { return title.starts_with("Scanner - "); });
    }

    // Scan works again: the select dialog comes and its close request, as
    // Cancel, brings the default source's window; closing that ends it.
    void ExpectScanWorksAgain() {
        Menu("alt+s", {"s"});
        const Window again = ExpectWindow("Select Source");
        X().RequestClose(again);
        const std::optional<Window> next = SourceWindow();
        ASSERT_TRUE(next) << "no source window after Cancel";
        X().RequestClose(*next);
        EXPECT_TRUE(TheEditor().WaitUntilHidden(*next));
    }

    void ExpectThePictureStays(const Rect& document) {
        const Rect after = X().Geometry(MainWindow());
        EXPECT_EQ(after.width, document.width);
        EXPECT_EQ(after.height, document.height);
        const Rect area = ClientArea(Height);
        // Where a closed window covered it, the main window shows itself again.
        EXPECT_TRUE(WaitFor([&] { return X().Pixel(area.x + 300, area.y + 200) == Blue; }))
            << "the picture shows " << std::hex << X().Pixel(area.x + 300, area.y + 200);
        EXPECT_EQ(X().Title(MainWindow()), "Quorvane - " + Path("blue.bmp"));
    }

    // A page of 13 MB that the device hands over in pieces of 84 kB five
    // times a second: half a minute.
    void ConfigureSlowPage() {
        Configure(
            {{"mode", "Color"}, {"resolution", "600"}, {"read-delay", "true"}, {"read-delay-duration", "200000"}});
    }

    std::map<std::string, std::string> environment_;
};

TEST_P(ScanTest, ClosingTheSourceWindowWhileAPageIsReadChangesNothing) {
    const struct {
        const char* how;
        std::function<void(SessionTest&, Window)> close;
    } ways[] = {
        {"Close", [](SessionTest& test, Window) { test.X().Key("alt+c"); }},
        {"the close request", [](SessionTest& test, Window source) { test.X().RequestClose(source); }},
        {"Escape", [](SessionTest& test, Window) { test.X().Key("Escape"); }},
    };
    ConfigureSlowPage();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        StartEditor({{WriteImage("blue.bmp", Plain(Width, Height, RGB(0, 0, 255)))}, environment_});
        const Rect document = X().Geometry(MainWindow());
        const std::optional<Window> source = StartScan();
        ASSERT_TRUE(source) << "the scan did not start";
        // Lines arrive: the progress bar moves on, twice (the first change
        // may still be the bar showing 0 %).
        for (int change = 0; change < 2; ++change) {
            const Pixels before = X().Grab(X().Geometry(*source));
            ASSERT_TRUE(WaitFor([&] { return X().Grab(X().Geometry(*source)) != before; })) << "no progress";
        }
        way.close(*this, *source);
        EXPECT_TRUE(TheEditor().WaitUntilHidden(*source)) << "the source window stayed";

        // The command is over once Scan works again.
        ExpectScanWorksAgain();
        ExpectThePictureStays(document);
    }
}

TEST_P(ScanTest, AScannerDriverKilledDuringAPageCostsOnlyTheScan) {
    ConfigureSlowPage();
    StartEditor({{WriteImage("blue.bmp", Plain(Width, Height, RGB(0, 0, 255)))}, environment_});
    const Rect document = X().Geometry(MainWindow());
    const std::optional<Window> source = StartScan();
    ASSERT_TRUE(source) << "the scan did not start";
    const std::vector<pid_t> helpers = testing::ChildrenNamed(TheEditor().Pid(), "quorvane-sane");
    ASSERT_EQ(helpers.size(), 1u) << "no scanner helper beside the editor";
    ::kill(helpers.front(), SIGKILL);
    EXPECT_TRUE(WaitFor([&] { return testing::ChildrenNamed(TheEditor().Pid(), "quorvane-sane").empty(); }))
        << "the killed helper was not collected";
    // The source window stays up, saying why, until the user closes it.
    ASSERT_TRUE(X().IsShown(*source));
    X().RequestClose(*source);
    EXPECT_TRUE(TheEditor().WaitUntilHidden(*source)) << "the source window stayed";
    EXPECT_FALSE(TheEditor().Process().ExitStatus()) << "the editor ended";
    ExpectScanWorksAgain();
    ExpectThePictureStays(document);
}

// Undo of the first scan into an empty window leaves a document of 0 x 0
// pixels, which the retouch window takes and gives back.
TEST_P(ScanTest, RetouchWorksAfterUndoOfTheFirstScan) {
    Configure({});
    StartEditor({{}, environment_});
    const Rect empty = X().Geometry(MainWindow());
    const std::optional<Window> source = StartScan();
    ASSERT_TRUE(source) << "the scan did not start";
    EXPECT_TRUE(TheEditor().WaitUntilHidden(*source));
    ASSERT_TRUE(WaitFor([&] { return X().Geometry(MainWindow()).height > empty.height; })) << "no page arrived";
    ASSERT_TRUE(X().Activate(MainWindow()));
    X().Key("ctrl+z");
    ASSERT_TRUE(WaitFor([&] { return X().Geometry(MainWindow()).height == empty.height; })) << "Undo did not empty it";

    Menu("alt+i", {"r", "Return"});
    const Window retouch = ExpectWindow("Quorvane - retouch window");
    ASSERT_NE(retouch, 0u);
    ClickAt(retouch, 67, 404);  // OK
    EXPECT_TRUE(TheEditor().WaitUntilHidden(retouch));
    EXPECT_TRUE(WaitFor([&] { return X().IsShown(MainWindow()); }));
    EXPECT_EQ(X().Geometry(MainWindow()).height, empty.height);
}

QUORVANE_SESSION_TESTS(ScanTest);

}  // namespace
}  // namespace quorvane::session
