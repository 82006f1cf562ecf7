// A colour page at 600 dpi from SANE's test device, the largest it makes
// (200 x 200 mm, 67 MB), read into a DIB through quorvane-sane beside the
// same page read with libsane in this process: the helper may cost at most a
// tenth more. Both are timed in every iteration, so the ratio holds however
// busy the machine is.
#include <benchmark/benchmark.h>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "platform/dsm/driver_connection.h"
#include "platform/dsm/driver_options.h"
#include "platform/dsm/sane_page.h"
#include "platform/twain/dsm_host.h"

namespace {

using namespace quorvane::dsm;
using Clock = std::chrono::steady_clock;

constexpr double Limit = 1.1;

// The test device alone, configured for a colour pattern.
const std::filesystem::path& SaneFolder() {
    static const std::filesystem::path folder = [] {
        auto made = std::filesystem::temp_directory_path() / ("quorvane-scan-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        std::ofstream(made / "dll.conf") << "test\n";
        std::ofstream(made / "test.conf") << "test-picture \"Color pattern\"\n";
        ::setenv("SANE_CONFIG_DIR", made.c_str(), 1);
        std::atexit([] { std::filesystem::remove_all(SaneFolder()); });
        return made;
    }();
    return folder;
}

struct Setting {
    const char* name;
    double value;
};
constexpr Setting Page[] = {{SANE_NAME_SCAN_RESOLUTION, 600},
                            {SANE_NAME_SCAN_TL_X, 0},
                            {SANE_NAME_SCAN_TL_Y, 0},
                            {SANE_NAME_SCAN_BR_X, 200},
                            {SANE_NAME_SCAN_BR_Y, 200}};

// libsane in this process, read as the helper reads it.
class InProcess : public FrameSource {
public:
    InProcess() {
        SaneFolder();
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD || sane_open("test:0", &device_) != SANE_STATUS_GOOD)
            std::abort();
        SetString(device_, SANE_NAME_SCAN_MODE, "Color");
        for (const Setting& setting : Page) SetNumber(device_, setting.name, setting.value);
    }
    DriverStatus BeginFrame(SANE_Parameters& parameters) override { return sane_get_parameters(device_, &parameters); }
    DriverStatus ReadPiece(FrameBytes& bytes) override {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(device_, piece_.data(), static_cast<SANE_Int>(piece_.size()), &length);
        if (status == SANE_STATUS_GOOD) bytes.insert(bytes.end(), piece_.begin(), piece_.begin() + length);
        return status;
    }
    DriverStatus StartFrame() override { return sane_start(device_); }

private:
    SANE_Handle device_ = nullptr;
    std::vector<SANE_Byte> piece_ = std::vector<SANE_Byte>(1 << 18);
};

DriverConnection& Helper() {
    static DriverConnection* helper = [] {
        SaneFolder();
        auto* made = new DriverConnection(QUORVANE_SANE_HELPER);
        if (made->Started() != SANE_STATUS_GOOD || made->Open("test:0") != SANE_STATUS_GOOD) std::abort();
        made->SetString(SANE_NAME_SCAN_MODE, "Color");
        for (const Setting& setting : Page) made->SetNumber(setting.name, setting.value);
        return made;
    }();
    return *helper;
}

// One page from `source`, in seconds.
double TimePage(FrameSource& source) {
    std::atomic<int> percent{0};
    const auto start = Clock::now();
    const PageResult page = source.StartFrame() == SANE_STATUS_GOOD ? ReadPage(source, percent) : PageResult{};
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (page.status != SANE_STATUS_GOOD) std::abort();
    QuorvaneFreeBlock(page.block);
    return seconds;
}

void PageThroughTheHelper(benchmark::State& state) {
    static InProcess inProcess;
    double helperSeconds = 0;
    double inProcessSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        inProcessSeconds += TimePage(inProcess);
        state.ResumeTiming();
        helperSeconds += TimePage(Helper());
    }
    const double ratio = helperSeconds / inProcessSeconds;
    state.counters["in_process"] = ratio;
    state.counters["limit"] = Limit;
    state.counters["within_limit"] = ratio <= Limit ? 1 : 0;
}

BENCHMARK(PageThroughTheHelper)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

}  // namespace

BENCHMARK_MAIN();
