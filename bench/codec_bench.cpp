// The codecs in-process on the 24-megapixel photo: decoding and encoding JPEG
// and BMP, each including the allocation of its result.
//
// Saving flushes the new file to disk before it replaces the old one, and the
// folder after. SaveBytes weighs that flush: the bytes of the saved photo put
// in place as a save does (flushed) and by a plain write and rename
// (unflushed). A save without the flush takes WriteBmp (or WriteJpeg) minus
// the difference of the two.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/photo.h"
#include "platform/bmp.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/jpeg.h"

namespace quorvane {
namespace {

std::string BenchFile(const std::string& name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/quorvane-bench-" + std::to_string(getpid()) + "-" + name;
}

// A file of the photo in a format, written once and removed at exit.
class PhotoFile {
public:
    PhotoFile(const std::string& name, void (*write)(const Bitmap&, const std::string&)) : path_(BenchFile(name)) {
        write(Photo(), path_);
    }
    ~PhotoFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

template <typename Work>
void Measure(benchmark::State& state, const Work& work) {
    try {
        for (auto _ : state) work();
    } catch (const Error& error) {
        state.SkipWithError(error.what());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PhotoWidth * PhotoHeight * 3);
}

void DecodeJpegFromMemory(benchmark::State& state) {
    const PhotoFile file("decode.jpg", WriteJpegFile);
    const FileContents contents(file.Path());
    Measure(state, [&] { benchmark::DoNotOptimize(DecodeJpeg(contents.Data(), contents.Size())); });
}

void WriteJpeg(benchmark::State& state) {
    const std::string path = BenchFile("write.jpg");
    Measure(state, [&] { WriteJpegFile(Photo(), path); });
    std::remove(path.c_str());
}

void ReadBmp(benchmark::State& state) {
    try {
        const PhotoFile file("read.bmp", WriteBmpFile);
        Measure(state, [&] { benchmark::DoNotOptimize(ReadBmpFile(file.Path())); });
    } catch (const Error& error) {
        state.SkipWithError(error.what());
    }
}

void WriteBmp(benchmark::State& state) {
    const std::string path = BenchFile("write.bmp");
    Measure(state, [&] { WriteBmpFile(Photo(), path); });
    std::remove(path.c_str());
}

void SaveBytes(benchmark::State& state, void (*save)(const Bitmap&, const std::string&), const char* extension,
               bool flushed) {
    const PhotoFile file(std::string("saved") + extension, save);
    const FileContents contents(file.Path());
    const std::string path = BenchFile(std::string("bytes") + extension);
    const std::string temporary = path + ".new";
    Measure(state, [&] {
        if (flushed) {
            ReplacingFile replacing(path);
            replacing.Write(contents.Data(), contents.Size());
            replacing.Commit();
            return;
        }
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && write(fd, contents.Data(), contents.Size()) == ssize_t(contents.Size());
        if (fd < 0 || close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0)
            throw Error("cannot write " + temporary);
    });
    std::remove(path.c_str());
}

BENCHMARK(DecodeJpegFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveBytes, bmp_flushed, WriteBmpFile, ".bmp", true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveBytes, bmp_unflushed, WriteBmpFile, ".bmp", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveBytes, jpg_flushed, WriteJpegFile, ".jpg", true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveBytes, jpg_unflushed, WriteJpegFile, ".jpg", false)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
