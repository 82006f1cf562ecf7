// A filter file goes through the custom filter dialog's Load and Save byte
// for byte, whatever the length of its lines.
#include <fstream>
#include <sstream>

#include "session/session_fixture.h"

namespace quorvane::session {
namespace {

using FilterFileTest = SessionTest;

// The file is read in binary so that its \r\n line ends come back unchanged.
std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST_P(FilterFileTest, ALineOfAHundredThousandCharactersComesBackWhole) {
    // "R1" followed by "+0" repeated until the line reaches 100000 characters: 2 + 2 × 49999.
    std::string red = "R1";
    while (red.size() < 100000) red += "+0";
    const std::string content = red + "\r\nG1\r\n255-B1\r\n";
    const std::string loaded = Path("long.fil");
    const std::string saved = Path("saved.fil");
    // It is written in binary so that the CRLF line ends stay exactly as given.
    std::ofstream(loaded, std::ios::binary) << content;

    StartEditor({{WriteImage("blue.bmp", Plain(300, 200, RGB(0, 0, 255)))}, {}});
    Menu("alt+i", {"c", "Return"});  // &Custom filter, before &Channels
    const Window custom = ExpectWindow("Custom filter");
    ASSERT_NE(custom, 0u);
    const struct {
        int x, y;
        const char* dialog;
        const std::string& path;
    } steps[] = {{413, 36, "Open", loaded}, {413, 60, "Save as", saved}};  // Load, Save
    for (const auto& step : steps) {
        ClickAt(custom, step.x, step.y);
        const Window dialog = ExpectWindow(step.dialog);
        ASSERT_TRUE(X().Activate(dialog));
        // The trailing newline accepts the file dialog.
        X().Type(step.path + "\n");
        // The caption shows the load or save has finished before the next step starts.
        EXPECT_TRUE(WaitFor([&] { return X().Title(custom) == "Custom filter - " + step.path; }))
            << "the caption reads " << X().Title(custom);
    }
    // EXPECT_TRUE on the comparison keeps the 100000-character strings out of the failure message.
    EXPECT_TRUE(Contents(saved) == content) << "saved " << Contents(saved).size() << " bytes of " << content.size();
}

QUORVANE_SESSION_TESTS(FilterFileTest);

}  // namespace
}  // namespace quorvane::session
