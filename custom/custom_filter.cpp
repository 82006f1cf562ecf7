/*
 * Runs the custom filter over the frame's work image. One ChannelProgram is built per distinct
 * channel text, then ForRowBlocks splits the rows into blocks. Each block evaluates its rows and
 * writes blue, green and red back into them in place. The first error any block raises is kept in
 * a shared PassFailure, which the other blocks check before each row, and it is rethrown after
 * ForRowBlocks returns, so neither LeaveFullPass nor WriteBack runs after an error.
 */
#include "custom/custom_filter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "custom/channel_program.h"
#include "filters/frame.h"
#include "filters/kernels/row_pool.h"

namespace quorvane {
namespace {

// The distinct expressions of the three channels, each with its program; a
// text given twice is computed once.
struct ChannelPrograms {
    std::vector<ChannelProgram> programs;
    std::array<std::size_t, 3> programOf{};  // red, green, blue

    ChannelPrograms(const std::array<const std::string*, 3>& expressions, std::int64_t pixelCount,
                    TMathParser& parser) {
        std::vector<const std::string*> texts;
        programs.reserve(3);
        for (std::size_t channel = 0; channel < 3; ++channel) {
            std::size_t index = 0;
            while (index < texts.size() && *texts[index] != *expressions[channel]) ++index;
            if (index == texts.size()) {
                texts.push_back(expressions[channel]);
                // Any table is filled here with the caller's parser, before ForRowBlocks starts.
                programs.emplace_back(*expressions[channel], pixelCount, parser);
            }
            programOf[channel] = index;
        }
    }
};

// The first error any row block raised; the other blocks stop at their next row.
class PassFailure {
public:
    bool Raised() const { return raised_.load(std::memory_order_relaxed); }
    void Record(std::exception_ptr error) {
        const std::lock_guard lock(mutex_);
        // Only the first recorded error is kept; later ones are dropped.
        if (!error_) error_ = error;
        raised_ = true;
    }
    void RethrowIfRaised() const {
        if (error_) std::rethrow_exception(error_);
    }

private:
    std::atomic<bool> raised_{false};
    std::mutex mutex_;
    std::exception_ptr error_;
};

// A row costs as much as its expressions: a cancelled pass stops at the next row.
void FilterRows(const ChannelPrograms& channels, TMathParser& parser, std::uint8_t* firstRow, std::size_t stride,
                int width, int rowCount, const PassFailure& failure, const WorkProgress* progress) {
    std::vector<ChannelProgram::Scratch> scratches;
    std::vector<std::vector<std::uint8_t>> results;
    for (std::size_t index = 0; index < channels.programs.size(); ++index) {
        // Each distinct program gets its own scratch, so one expression's remembered bytes by
        // colour never serve another. All of them share this block's parser.
        scratches.push_back({parser, {}});
        results.emplace_back(static_cast<std::size_t>(width));
    }
    // A channel whose text repeats another's reads the same result buffer.
    const std::uint8_t* red = results[channels.programOf[0]].data();
    const std::uint8_t* green = results[channels.programOf[1]].data();
    const std::uint8_t* blue = results[channels.programOf[2]].data();
    for (int y = 0; y < rowCount && !failure.Raised(); ++y) {
        if (progress != nullptr) progress->ThrowIfCancelled();
        std::uint8_t* row = firstRow + stride * static_cast<std::size_t>(y);
        for (std::size_t index = 0; index < channels.programs.size(); ++index)
            channels.programs[index].EvaluateRow(row, width, results[index].data(), scratches[index]);
        // Every program has read the row before any byte of it is replaced. Writing a channel
        // earlier would change the inputs of the expressions still to run.
        for (int x = 0; x < width; ++x) {
            row[3 * x] = blue[x];
            row[3 * x + 1] = green[x];
            row[3 * x + 2] = red[x];
        }
    }
}

}  // namespace

void CustomFilter(TMathParser& parser, const std::string& red, const std::string& green, const std::string& blue) {
    FilterFrame frame;
    const ImageView work = frame.Work();
    const int width = work.width;
    const int height = work.height;
    if (width > 0 && height > 0) {
        // The product is taken in 64 bits: 50000 by 50000 pixels gives 2500000000, beyond int.
        const ChannelPrograms channels({&red, &green, &blue}, std::int64_t{width} * height, parser);
        std::uint8_t* const bits = work.first;
        const std::size_t stride = static_cast<std::size_t>(work.stride);
        PassFailure failure;
        const WorkProgress* progress = WatchingProgress();
        ForRowBlocks(height, width, [&](int firstRow, int endRow) {
            // The block that starts at the top row uses the caller's parser,
            // whichever thread runs it; another block needs one of its own.
            TMathParser ownParser;
            try {
                FilterRows(channels, firstRow == 0 ? parser : ownParser,
                           bits + stride * static_cast<std::size_t>(firstRow), stride, width, endRow - firstRow,
                           failure, progress);
            } catch (...) {
                failure.Record(std::current_exception());
            }
        });
        failure.RethrowIfRaised();
        frame.LeaveFullPass();
    }
    frame.WriteBack();
}

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

}  // namespace quorvane
