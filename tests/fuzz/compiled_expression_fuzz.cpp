// Drives the custom filter's fast roads (tables, compiled programs) with long
// and deeply nested expressions, and checks every result against the text
// evaluated pixel by pixel: same channel byte, same error.
//
// An input is a small header and a text that repeats pieces of itself:
//   byte 0       bit 0 chooses a pass over 1 or 256 pixels (tables over none
//                or one variable)
//   bytes 1, 2   the repeat count, little-endian
//   bytes 3..11  three pixels, red, green and blue each
//   the rest     HEAD \n UNIT \n MIDDLE \n UNIT2 \n TAIL (missing parts empty)
// and the expression is HEAD + UNIT x count + MIDDLE + UNIT2 x count + TAIL,
// so "(" and ")" nest, "+1" makes a sum of thousands of terms.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "custom/channel_program.h"
#include "custom/textual_evaluation.h"
#include "platform/error.h"

namespace {

constexpr std::size_t HeaderSize = 12;
constexpr std::size_t MaximumExpression = 100000;

struct Outcome {
    std::uint8_t value = 0;
    std::optional<std::string> error;
    bool operator==(const Outcome&) const = default;
};

template <typename Evaluate>
Outcome Run(const Evaluate& evaluate) {
    try {
        return {evaluate(), std::nullopt};
    } catch (const quorvane::Error& error) {
        return {0, error.what()};
    }
}

std::string Expression(std::string_view text, unsigned count) {
    std::array<std::string_view, 5> parts{};
    for (std::string_view& part : parts) {
        const std::size_t end = text.find('\n');
        part = text.substr(0, end);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    const auto& [head, unit, middle, secondUnit, tail] = parts;
    if (head.size() + middle.size() + tail.size() + (unit.size() + secondUnit.size()) * count > MaximumExpression)
        return {};
    std::string expression(head);
    for (unsigned i = 0; i < count; ++i) expression += unit;
    expression += middle;
    for (unsigned i = 0; i < count; ++i) expression += secondUnit;
    expression += tail;
    return expression;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HeaderSize) return 0;
    const std::int64_t passPixels = (data[0] & 1) != 0 ? 256 : 1;
    const unsigned count = data[1] | unsigned{data[2]} << 8;
    const std::string expression =
        Expression(std::string_view(reinterpret_cast<const char*>(data) + HeaderSize, size - HeaderSize), count);
    if (expression.empty()) return 0;

    quorvane::TMathParser parser;
    const quorvane::ChannelProgram program(expression, passPixels, parser);
    for (std::size_t pixel = 0; pixel < 3; ++pixel) {
        const std::uint8_t* const values = data + 3 + 3 * pixel;
        const std::uint8_t bytes[3] = {values[2], values[1], values[0]};  // blue, green, red
        quorvane::ChannelProgram::Scratch scratch{parser, {}};
        const Outcome fast = Run([&] {
            std::uint8_t result = 0;
            program.EvaluateRow(bytes, 1, &result, scratch);
            return result;
        });
        const Outcome textual =
            Run([&] { return quorvane::EvaluateTextually(parser, expression, values[0], values[1], values[2]); });
        if (!(fast == textual)) std::abort();
    }
    return 0;
}
