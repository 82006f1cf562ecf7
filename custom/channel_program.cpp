/*
 * Computes one output channel of a custom filter for rows of blue-green-red pixels, choosing how
 * to evaluate the expression once, at construction. If the expression uses at most two of the
 * variables and its table of 256^n results is no larger than the pass's pixel count, every result
 * is precomputed and each pixel becomes a lookup. Otherwise a compiled program evaluates whole
 * rows; for passes of at least 2^22 pixels it sits behind a memo of results by colour that every
 * row shares. Without a compiled program, textual results are cached per Scratch, keyed by colour.
 * Construction must finish before EvaluateRow, which is const and keeps its per-call state in the
 * caller's Scratch.
 */
#include "custom/channel_program.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "custom/textual_evaluation.h"
#include "platform/error.h"

namespace quorvane {
namespace {

// Where a variable's byte is within a pixel (blue, green, red).
constexpr int PixelByte(Variable variable) { return 2 - static_cast<int>(variable); }

// Reorders the pixel's blue, green, red bytes into red, green, blue, the order the compiled
// program takes them in.
std::array<std::uint8_t, VariableCount> PixelValues(const std::uint8_t* pixel) {
    return {pixel[2], pixel[1], pixel[0]};
}

constexpr int MaximumTableVariables = 2;

// A pass over this many pixels meets few colours often enough to remember
// the bytes of all 2^24 of them.
constexpr std::int64_t ByColourPixels = std::int64_t{1} << 22;
// One entry per 24-bit colour; at two bytes each, the memo takes 32 MiB.
constexpr std::size_t Colours = std::size_t{1} << 24;

}  // namespace

ChannelProgram::ChannelProgram(std::string expression, std::int64_t pixelCount, TMathParser& parser)
    : expression_(std::move(expression)) {
    const VariableTemplate analysis = AnalyseVariables(expression_);
    compiled_ = CompiledExpression::Compile(expression_, analysis, pixelCount);
    std::vector<int> bytes;
    for (Variable variable : {Variable::Red, Variable::Green, Variable::Blue})
        if (analysis.uses[static_cast<int>(variable)]) bytes.push_back(PixelByte(variable));
    // Two used variables give 65,536 entries. None gives one entry, which max(pixelCount, 1)
    // always admits, so a constant expression is evaluated only once.
    const std::int64_t tableSize = std::int64_t{1} << (8 * bytes.size());
    if (bytes.size() <= MaximumTableVariables && tableSize <= std::max<std::int64_t>(pixelCount, 1)) {
        tableBytes_ = std::move(bytes);
        FillTable(parser);
    } else if (compiled_ && pixelCount >= ByColourPixels) {
        byColour_ = PixelStorage(Colours * sizeof(std::uint16_t));
    }
}

void ChannelProgram::FillTable(TMathParser& parser) {
    table_.resize(std::size_t{1} << (8 * tableBytes_.size()));
    std::array<std::uint8_t, 3> pixel{};  // the unused variables stay 0: the text does not depend on them
    for (std::size_t index = 0; index < table_.size(); ++index) {
        for (std::size_t digit = 0; digit < tableBytes_.size(); ++digit)
            pixel[tableBytes_[digit]] = static_cast<std::uint8_t>(index >> (8 * digit));
        try {
            table_[index] = compiled_ ? compiled_->Evaluate(PixelValues(pixel.data()))
                                      : quorvane::EvaluateTextually(parser, expression_, pixel[2], pixel[1], pixel[0]);
        } catch (const Error&) {
            table_[index] = Overflows;
        }
    }
}

std::uint8_t ChannelProgram::EvaluateTextually(const std::uint8_t* pixel, Scratch& scratch) const {
    return quorvane::EvaluateTextually(scratch.parser, expression_, pixel[2], pixel[1], pixel[0]);
}

std::uint8_t ChannelProgram::FromTable(std::size_t index, const std::uint8_t* pixel, Scratch& scratch) const {
    const std::uint16_t entry = table_[index];
    // An Overflows entry is evaluated textually for this pixel, so whatever that evaluation does,
    // throwing included, happens during the pass rather than while the table is filled.
    return entry == Overflows ? EvaluateTextually(pixel, scratch) : static_cast<std::uint8_t>(entry);
}

std::uint8_t ChannelProgram::Remembered(const std::uint8_t* pixel, Scratch& scratch) const {
    // The key packs blue, green and red into 24 bits. The map lives in the caller's Scratch, so
    // each scratch remembers only the colours it has met.
    const std::uint32_t colour = pixel[0] | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16;
    if (const auto known = scratch.byColour.find(colour); known != scratch.byColour.end()) return known->second;
    const std::uint8_t result = EvaluateTextually(pixel, scratch);
    scratch.byColour.emplace(colour, result);
    return result;
}

void ChannelProgram::EvaluateRow(const std::uint8_t* row, int width, std::uint8_t* results, Scratch& scratch) const {
    const std::uint8_t* const end = row + std::size_t{3} * static_cast<std::size_t>(width);
    auto each = [&](auto result) {
        for (const std::uint8_t* pixel = row; pixel != end; pixel += 3) *results++ = result(pixel);
    };
    // The order of these tests sets precedence. A built table outranks the compiled program, and
    // the colour memo is allocated only when no table was built.
    if (table_.empty() && compiled_ && byColour_.Data() != nullptr) {
        EvaluateByColour(row, width, results);
    } else if (table_.empty() && compiled_) {
        compiled_->EvaluateRow(row, width, results);
    } else if (table_.empty()) {
        each([&](const std::uint8_t* pixel) { return Remembered(pixel, scratch); });
    } else if (tableBytes_.empty()) {
        each([&](const std::uint8_t* pixel) { return FromTable(0, pixel, scratch); });
    } else if (tableBytes_.size() == 1) {
        const int first = tableBytes_[0];
        each([&](const std::uint8_t* pixel) { return FromTable(pixel[first], pixel, scratch); });
    } else {
        const int first = tableBytes_[0];
        const int second = tableBytes_[1];
        each([&](const std::uint8_t* pixel) {
            return FromTable(pixel[first] | std::size_t{pixel[second]} << 8, pixel, scratch);
        });
    }
}

// The colours not met before run through the program in batches, in the
// order of the row, so an error is still that of the row's first pixel that
// raises one: a colour whose evaluation throws is never remembered.
void ChannelProgram::EvaluateByColour(const std::uint8_t* row, int width, std::uint8_t* results) const {
    constexpr int Batch = 64;
    // An entry of 0 means the colour is not yet computed; any other entry holds its result plus
    // one. All rows of the pass share the memo, so entries are loaded and stored through
    // atomic_ref.
    auto* known = reinterpret_cast<std::uint16_t*>(byColour_.Data());
    std::array<std::uint8_t, 3 * Batch> missed;
    std::array<int, Batch> missedAt;
    std::array<std::uint8_t, Batch> computed;
    int count = 0;
    const auto colourOf = [](const std::uint8_t* pixel) {
        return pixel[0] | std::size_t{pixel[1]} << 8 | std::size_t{pixel[2]} << 16;
    };
    const auto evaluateMissed = [&] {
        // A colour repeated within one batch is evaluated once per occurrence, because entries are
        // stored only after the batch. If the evaluation throws, nothing from the batch is stored.
        compiled_->EvaluateRow(missed.data(), count, computed.data());
        for (int i = 0; i < count; ++i) {
            results[missedAt[i]] = computed[i];
            std::atomic_ref(known[colourOf(&missed[3 * i])])
                .store(static_cast<std::uint16_t>(computed[i] + 1), std::memory_order_relaxed);
        }
        count = 0;
    };
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* pixel = row + 3 * static_cast<std::size_t>(x);
        const std::uint16_t entry = std::atomic_ref(known[colourOf(pixel)]).load(std::memory_order_relaxed);
        if (entry != 0) {
            results[x] = static_cast<std::uint8_t>(entry - 1);
            continue;
        }
        std::copy(pixel, pixel + 3, &missed[3 * count]);
        missedAt[count++] = x;
        if (count == Batch) evaluateMissed();
    }
    // Evaluates the last, partial batch.
    if (count > 0) evaluateMissed();
}

}  // namespace quorvane
