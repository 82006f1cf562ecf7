/*
 * Reads and writes filter files as three expression lines, one for each channel. On reading, lines
 * end with CR or CR LF and an end-of-file byte cuts the content short. Writing ends every line
 * with CR LF and commits through ReplacingFile after a single write.
 */
#include "custom/filter_file.h"

#include <array>

#include "platform/file_io.h"

namespace quorvane {
namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char EndOfFileMark = 26;

}  // namespace

// For example, "A\rB\r\nC" gives A, B and C. Fewer lines leave the rest empty, text after the
// third line is ignored, and a lone LF stays inside its line.
FilterExpressions ParseFilterFile(std::string_view content) {
    content = content.substr(0, content.find(EndOfFileMark));
    std::array<std::string, 3> lines;
    for (std::string& line : lines) {
        const std::size_t end = content.find(CarriageReturn);
        line = content.substr(0, end);
        if (end == std::string_view::npos) break;
        content.remove_prefix(end + 1);
        // Skipping an LF that follows a CR lets CR and CR LF files read the same.
        if (!content.empty() && content.front() == LineFeed) content.remove_prefix(1);
    }
    return {lines[0], lines[1], lines[2]};
}

FilterExpressions ReadFilterFile(const std::string& path) {
    const FileContents file(path);
    return ParseFilterFile({reinterpret_cast<const char*>(file.Data()), file.Size()});
}

void WriteFilterFile(const std::string& path, const FilterExpressions& expressions) {
    const std::string content = expressions.red + "\r\n" + expressions.green + "\r\n" + expressions.blue + "\r\n";
    ReplacingFile file(path);
    file.Write(content.data(), content.size());
    file.Commit();
}

}  // namespace quorvane
