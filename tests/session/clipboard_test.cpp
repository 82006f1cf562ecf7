// Copy puts the selection on the session's clipboard, where another program
// reads it.
#include "session/session_fixture.h"

namespace quorvane::session {
namespace {

using ClipboardTest = SessionTest;

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST_P(ClipboardTest, AnotherProgramReadsTheCopiedSelection) {
    StartEditor({{WriteImage("blue.bmp", Plain(300, 200, RGB(0, 0, 255)))}, {}});
    ASSERT_TRUE(X().Activate(MainWindow()));
    X().Key("ctrl+c");
    std::optional<std::string> png;
    ASSERT_TRUE(WaitFor([&] { return (png = X().Clipboard("image/png")).has_value(); })) << "nothing on the clipboard";
    // The PNG signature, then the header chunk with the width and height.
    ASSERT_GE(png->size(), 24u);
    EXPECT_EQ(png->substr(1, 3), "PNG");
    EXPECT_EQ(png->substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian32(*png, 16), 300u);
    EXPECT_EQ(BigEndian32(*png, 20), 200u);
}

QUORVANE_SESSION_TESTS(ClipboardTest);

}  // namespace
}  // namespace quorvane::session
