// The custom filter on the 24-megapixel photo, whole image selected, each run
// including the work copy's allocation: the pass as the editor runs it (with
// its rate beside that of the same pass computing every pixel of a channel
// of all three variables through the compiled program one pixel at a time,
// timed in the same iterations: the heavy expressions must run at least
// twice as fast, "within_limit" 1), and
// the straightforward pass that substitutes and parses the three texts for
// every pixel. The straightforward pass runs on a 600 x 400 crop of the photo
// (a hundredth of its pixels); multiply its time by 100 to compare. A long
// expression (2,000 terms, 22 KB) on a 2 x 2 selection compares the pass with
// the straightforward one on the same four pixels: the pass must cost no more
// than a small factor over them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/document.h"
#include "bench/photo.h"
#include "custom/channel_program.h"
#include "custom/compiled_expression.h"
#include "custom/custom_filter.h"
#include "custom/textual_evaluation.h"
#include "filters/frame.h"
#include "filters/kernels/row_pool.h"

namespace quorvane {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr int CropWidth = 600;
constexpr int CropHeight = 400;

struct Filter {
    const char* name;
    const char* red;
    const char* green;
    const char* blue;
    double leastSpeedup = 0;  // over the pixel-at-a-time pass; 0 for none
};

constexpr double HeavySpeedup = 2;

const std::vector<Filter>& Filters() {
    static const std::vector<Filter> filters = {
        {"invert_red", "255-R1", "G1", "B1"},
        {"mean_gray", "(R1+G1+B1)/3", "(R1+G1+B1)/3", "(R1+G1+B1)/3"},
        {"luma_red", "R1*0.299+G1*0.587+B1*0.114", "G1", "B1"},
        {"geometric_mean_red", "SQRT(R1*G1)", "G1", "B1"},
        {"heavy_red", "ROUND(SQRT(R1*G1)+SIN(B1)*20)", "G1", "B1", HeavySpeedup},
        {"heavy_three", "ROUND(SQRT(R1*G1)+SIN(B1)*20)", "ROUND(SQRT(G1*B1)+SIN(R1)*20)",
         "ROUND(SQRT(B1*R1)+SIN(G1)*20)", HeavySpeedup},
        {"joined_digits_red", "R12/10+G1B1/1000", "G1", "B1"},
    };
    return filters;
}

// The image of each run: the photo, or its top-left crop, selected whole.
void LoadImage(int width, int height) {
    const Bitmap& photo = Photo();
    if (width == photo.Width() && height == photo.Height()) {
        ImageBitmap.Assign(photo);
    } else {
        ImageBitmap.SetSize(width, height);
        ImageBitmap.Draw(photo, 0, 0);
    }
    SelectAll();
}

// The pass as described: three substitutions and evaluations per pixel.
void StraightforwardPass(TMathParser& parser, const Filter& filter) {
    FilterFrame frame;
    const ImageView work = frame.Work();
    for (int y = 0; y < work.height; ++y) {
        std::uint8_t* pixel = work.Row(y);
        for (int x = 0; x < work.width; ++x, pixel += 3) {
            const std::uint8_t blue = pixel[0], green = pixel[1], red = pixel[2];
            pixel[2] = EvaluateTextually(parser, filter.red, red, green, blue);
            pixel[1] = EvaluateTextually(parser, filter.green, red, green, blue);
            pixel[0] = EvaluateTextually(parser, filter.blue, red, green, blue);
        }
    }
    frame.WriteBack();
}

// The pass with every channel of all three variables computed by its
// compiled program pixel by pixel, and the others by their channel program;
// nothing when one of them does not compile.
bool PixelAtATimePass(TMathParser& parser, const Filter& filter) {
    FilterFrame frame;
    const ImageView work = frame.Work();
    const std::int64_t pixels = std::int64_t{work.width} * work.height;
    std::vector<std::optional<CompiledExpression>> compiled(3);
    std::vector<std::optional<ChannelProgram>> programs(3);
    const char* const texts[] = {filter.red, filter.green, filter.blue};
    for (int channel = 0; channel < 3; ++channel) {
        const VariableTemplate analysis = AnalyseVariables(texts[channel]);
        if (analysis.uses[0] && analysis.uses[1] && analysis.uses[2]) {
            compiled[channel] = CompiledExpression::Compile(texts[channel], analysis, pixels);
            if (!compiled[channel]) return false;
        } else {
            programs[channel].emplace(texts[channel], pixels, parser);
        }
    }
    ForRowBlocks(work.height, work.width, [&](int firstRow, int endRow) {
        TMathParser ownParser;
        std::vector<std::uint8_t> results(static_cast<std::size_t>(work.width));
        for (int y = firstRow; y < endRow; ++y) {
            std::uint8_t* row = work.Row(y);
            std::vector<std::uint8_t> before(row, row + 3 * static_cast<std::size_t>(work.width));
            for (int channel = 0; channel < 3; ++channel) {
                const int byte = 2 - channel;
                if (compiled[channel]) {
                    for (int x = 0; x < work.width; ++x) {
                        const std::uint8_t* pixel = &before[3 * static_cast<std::size_t>(x)];
                        results[x] = compiled[channel]->Evaluate({pixel[2], pixel[1], pixel[0]});
                    }
                } else {
                    ChannelProgram::Scratch scratch{ownParser, {}};
                    programs[channel]->EvaluateRow(before.data(), work.width, results.data(), scratch);
                }
                for (int x = 0; x < work.width; ++x) row[3 * x + byte] = results[x];
            }
        }
    });
    frame.WriteBack();
    return true;
}

void FastPass(benchmark::State& state, const Filter& filter) {
    TMathParser parser;
    double passSeconds = 0;
    double pixelAtATimeSeconds = 0;
    bool compared = true;
    for (auto _ : state) {
        state.PauseTiming();
        LoadImage(PhotoWidth, PhotoHeight);
        if (filter.leastSpeedup > 0) {
            const auto start = Clock::now();
            compared = PixelAtATimePass(parser, filter);
            pixelAtATimeSeconds += SecondsSince(start);
            LoadImage(PhotoWidth, PhotoHeight);
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        CustomFilter(parser, filter.red, filter.green, filter.blue);
        passSeconds += SecondsSince(start);
    }
    const double megapixels = double(PhotoWidth) * PhotoHeight / 1e6;
    state.counters["megapixels/s"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
    if (filter.leastSpeedup > 0 && compared) {
        const double speedup = pixelAtATimeSeconds / passSeconds;
        state.counters["pixel_at_a_time_megapixels/s"] = megapixels * double(state.iterations()) / pixelAtATimeSeconds;
        state.counters["speedup"] = speedup;
        state.counters["within_limit"] = speedup >= filter.leastSpeedup ? 1 : 0;
    }
}

void TextualPassOnCrop(benchmark::State& state, const Filter& filter) {
    TMathParser parser;
    for (auto _ : state) {
        state.PauseTiming();
        LoadImage(CropWidth, CropHeight);
        state.ResumeTiming();
        StraightforwardPass(parser, filter);
    }
    state.counters["megapixels/s"] =
        benchmark::Counter(double(CropWidth) * CropHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// 2,000 terms of SIN(R1*G1), on a 2 x 2 selection of the photo.
void LongExpressionOnFourPixels(benchmark::State& state, bool straightforward) {
    std::string red = "SIN(R1*G1)";
    for (int term = 1; term < 2000; ++term) red += "+SIN(R1*G1)";
    const Filter filter{"long", red.c_str(), "G1", "B1"};
    TMathParser parser;
    for (auto _ : state) {
        state.PauseTiming();
        LoadImage(CropWidth, CropHeight);
        Selection = TRect{10, 10, 11, 11};
        state.ResumeTiming();
        if (straightforward)
            StraightforwardPass(parser, filter);
        else
            CustomFilter(parser, filter.red, filter.green, filter.blue);
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("CustomFilter/2000_terms_on_2x2", LongExpressionOnFourPixels, false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("StraightforwardOnSame/2000_terms_on_2x2", LongExpressionOnFourPixels, true)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    for (const Filter& filter : Filters()) {
        benchmark::RegisterBenchmark((std::string("CustomFilter/") + filter.name).c_str(), FastPass, filter)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("StraightforwardOnCrop/") + filter.name).c_str(), TextualPassOnCrop,
                                     filter)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
