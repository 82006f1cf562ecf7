/*
 * Tests the JPEG decoder and encoder against the libjpeg command-line tools. Pictures made by
 * MakePhoto or MakeNoise are written as PPM by ToPpm and encoded by cjpeg through Cjpeg; the bytes
 * are then decoded both by DecodeJpeg and by djpeg, and Difference reports the first pixel where
 * they disagree. Damaged files are built by splicing bytes around markers found with FindMarker,
 * and each must either decode as djpeg does or be refused with an exact Error message. Encoding
 * must match cjpeg byte for byte, and a failed write must leave the folder as it was. Tests that
 * need the tools skip themselves when cjpeg or djpeg is missing.
 */
#include "platform/jpeg.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/error.h"
#include "support/pnm.h"
#include "support/temp_files.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::ReadPnm;
using testing::TempFolder;
using testing::WriteBytes;

// A real photo from Debian's archive (python-matplotlib-data, installed by scripts/install-deps).
const char* const RealPhoto = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
// The CMYK test looks for ImageMagick only at this fixed path; it does not use HaveTool.
const char* const ImageMagick = "/usr/bin/convert";

// std::system returns 0 only when the shell's `command -v` found `name`, so a tool missing from
// PATH reads as absent.
bool HaveTool(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a shell command whose warnings we do not want in the test output;
// djpeg exits with 2 when it only warned.
int RunQuietly(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// Smooth gradients, a hard-edged disc and noise: enough like a photo that every
// part of the codec has work to do.
Bitmap MakePhoto(int width, int height, std::uint32_t seed) {
    // Pixels are written through ScanLine as blue, green, red bytes, three per pixel, which is the
    // order ToPpm reads them back in.
    Bitmap image(width, height);
    std::mt19937 random(seed);
    // The disc is centred a third of the way across, and its radius is at least 1 so tiny pictures
    // still work: 61 x 35 gives centre (20, 17) and radius 11.
    const int centreX = width / 3;
    const int centreY = height / 2;
    const int radius = std::max(1, std::min(width, height) / 3);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // The max(1, …) keeps a one-pixel-wide or one-pixel-high picture from dividing by
            // zero; for width 61, x = 60 gives red 255.
            int red = 255 * x / std::max(1, width - 1);
            int green = 255 * y / std::max(1, height - 1);
            int blue = (x * 7 + y * 3) % 256;
            const int dx = x - centreX;
            const int dy = y - centreY;
            // Inside the disc red is inverted and blue is set flat, so the picture has hard edges
            // as well as gradients.
            if (dx * dx + dy * dy < radius * radius) {
                red = 255 - red;
                blue = 40;
            }
            // Noise runs from -12 to 12. It is subtracted from red and added to the others, and
            // clamp keeps every byte within 0..255.
            const int noise = static_cast<int>(random() % 25) - 12;
            row[3 * x] = static_cast<std::uint8_t>(std::clamp(blue + noise, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(green + noise, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(red - noise, 0, 255));
        }
    }
    return image;
}

// Fills only the width * 3 used bytes of each row with random values, leaving the padding
// untouched. Noise compresses badly, so its JPEG is large, and the file-size-limit test depends on
// that.
Bitmap MakeNoise(int width, int height, std::uint32_t seed) {
    Bitmap image(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) image.ScanLine(y)[x] = static_cast<std::uint8_t>(random());
    return image;
}

// Writes a binary P6 header with a maximum of 255, then each pixel reordered from the bitmap's
// blue, green, red bytes into red, green, blue.
Bytes ToPpm(const Bitmap& image) {
    const std::string header =
        "P6\n" + std::to_string(image.Width()) + " " + std::to_string(image.Height()) + "\n255\n";
    Bytes ppm(header.begin(), header.end());
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* row = image.ScanLine(y);
        for (int x = 0; x < image.Width(); ++x) ppm.insert(ppm.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return ppm;
}

// Empty when the pictures are equal, else where they first differ.
std::string Difference(const Bitmap& actual, const Bitmap& expected) {
    // Compares sizes first, then pixels in row order, and returns only the first mismatch (printed
    // in hex) so that a failure stays short.
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height()) + " instead of " +
               std::to_string(expected.Width()) + "x" + std::to_string(expected.Height());
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x)
            if (actual.Pixel(x, y) != expected.Pixel(x, y)) {
                std::ostringstream text;
                text << "pixel (" << x << ", " << y << ") is " << std::hex << actual.Pixel(x, y) << " instead of "
                     << expected.Pixel(x, y);
                return text.str();
            }
    return {};
}

// Rows are Stride bytes long. The bytes past width * 3 are padding and must all be zero; at width
// 61, for example, only the first 183 bytes of each row are pixels.
bool PaddingIsZero(const Bitmap& image) {
    const std::size_t used = static_cast<std::size_t>(image.Width()) * 3;
    for (int y = 0; y < image.Height(); ++y)
        for (std::size_t i = used; i < image.Stride(); ++i)
            if (image.ScanLine(y)[i] != 0) return false;
    return true;
}

// Decodes from memory with no file name, so any Error carries only the decoder's own message.
Bitmap Decode(const Bytes& bytes) { return DecodeJpeg(bytes.data(), bytes.size()); }

// The message DecodeJpeg gives, or "no error".
std::string DecodeError(const Bytes& bytes) {
    // Only Error is caught; any other exception escapes and fails the test.
    try {
        Decode(bytes);
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

// Stale output is removed first, so a failed run cannot hand back the previous case's picture.
// djpeg's exit status is ignored because it exits with 2 after only warning about a damaged file.
Bitmap Djpeg(const TempFolder& folder, const std::string& jpeg) {
    const std::string output = folder / "djpeg.pnm";
    fs::remove(output);
    RunQuietly("djpeg -ppm -outfile '" + output + "' '" + jpeg + "'");
    return ReadPnm(ReadBytes(output));
}

// Cjpeg encodes the picture as in.ppm with the given options. A non-zero exit throws
// std::runtime_error, which fails the test, and the paths are single-quoted for the shell.
Bytes Cjpeg(const TempFolder& folder, const Bitmap& image, const std::string& options) {
    WriteBytes(folder / "in.ppm", ToPpm(image));
    const std::string output = folder / "cjpeg.jpg";
    fs::remove(output);
    if (RunQuietly("cjpeg " + options + " -outfile '" + output + "' '" + (folder / "in.ppm") + "'") != 0)
        throw std::runtime_error("cjpeg " + options + " failed");
    return ReadBytes(output);
}

// This is a macro, not a function, because GTEST_SKIP has to return from the test body itself.
#define SKIP_WITHOUT_LIBJPEG_TOOLS() \
    if (!HaveTool("cjpeg") || !HaveTool("djpeg")) GTEST_SKIP() << "cjpeg/djpeg not installed"

TEST(JpegDecode, EqualsDjpegForEveryKindOfFile) {
    SKIP_WITHOUT_LIBJPEG_TOOLS();
    struct Case {
        const char* name;
        const char* options;
        int width;
        int height;
    };
    // Each case varies one encoder feature. 61 x 35 is a multiple of neither 8 nor 16, so every
    // sampling mode has partial blocks at the right and bottom edges.
    const Case cases[] = {
        {"baseline", "-quality 90 -baseline", 61, 35},
        {"progressive", "-progressive", 61, 35},
        {"4:4:4", "-sample 1x1", 61, 35},
        {"4:2:2", "-sample 2x1", 61, 35},
        {"4:2:0", "-sample 2x2", 61, 35},
        {"4:4:0", "-sample 1x2", 61, 35},
        {"4:1:1", "-sample 4x1", 61, 35},
        {"grayscale", "-grayscale", 61, 35},
        {"progressive grayscale", "-grayscale -progressive", 61, 35},
        {"RGB colour space", "-rgb", 61, 35},
        {"arithmetic", "-arithmetic", 61, 35},
        {"arithmetic progressive", "-arithmetic -progressive -sample 2x1", 61, 35},
        {"restart markers", "-restart 1B", 61, 35},
        {"optimised tables", "-optimize -sample 1x1", 61, 35},
        {"quality 100", "-quality 100", 61, 35},
        {"quality 5", "-quality 5", 61, 35},
        {"single pixel", "", 1, 1},
        {"single row", "-sample 2x2", 301, 1},
        {"single column", "-progressive", 1, 173},
        {"several MCU rows", "-sample 2x2", 333, 251},
    };
    // One folder serves every case, because Cjpeg and Djpeg remove their outputs before each run.
    const TempFolder folder;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Bytes jpeg = Cjpeg(folder, MakePhoto(test.width, test.height, 7), test.options);
        WriteBytes(folder / "test.jpg", jpeg);
        const Bitmap decoded = Decode(jpeg);
        // The decoded picture must equal djpeg's exactly, not just closely, and its row padding
        // must be zero.
        EXPECT_EQ(Difference(decoded, Djpeg(folder, folder / "test.jpg")), "");
        EXPECT_TRUE(PaddingIsZero(decoded));
    }
}

// A real photo as a camera's software wrote it, and its pixels written again
// in every way cjpeg can: each decodes as djpeg decodes it.
TEST(JpegDecode, EqualsDjpegForARealPhoto) {
    SKIP_WITHOUT_LIBJPEG_TOOLS();
    if (!fs::exists(RealPhoto)) GTEST_SKIP() << RealPhoto << " is not installed";
    const TempFolder folder;
    // djpeg's decoding of the photo is both the expected result for the file as shipped and the
    // source pixels that are re-encoded under each option.
    const Bitmap photo = Djpeg(folder, RealPhoto);
    EXPECT_EQ(Difference(ReadJpegFile(RealPhoto), photo), "");
    for (const char* options : {"-sample 1x1", "-sample 2x1", "-sample 1x2", "-sample 2x2", "-sample 4x1",
                                "-progressive", "-progressive -sample 2x2", "-grayscale", "-arithmetic",
                                "-restart 3 -quality 60", "-optimize -rgb", "-quality 100 -dct float"}) {
        SCOPED_TRACE(options);
        WriteBytes(folder / "again.jpg", Cjpeg(folder, photo, options));
        EXPECT_EQ(Difference(ReadJpegFile(folder / "again.jpg"), Djpeg(folder, folder / "again.jpg")), "");
    }
}

TEST(JpegDecode, CmykComesOutAsImageMagickShowsIt) {
    SKIP_WITHOUT_LIBJPEG_TOOLS();
    if (!fs::exists(ImageMagick)) GTEST_SKIP() << "ImageMagick not installed";
    const TempFolder folder;
    WriteBytes(folder / "in.ppm", ToPpm(MakePhoto(64, 48, 3)));
    const std::string cmyk = folder / "cmyk.jpg";
    // The opening quote is kept in `magick` so each command can put its own quoted path right
    // after it.
    const std::string magick = std::string(ImageMagick) + " '";
    ASSERT_EQ(RunQuietly(magick + (folder / "in.ppm") + "' -colorspace CMYK -quality 95 '" + cmyk + "'"), 0);
    ASSERT_EQ(RunQuietly(magick + cmyk + "' -colorspace sRGB -depth 8 '" + (folder / "magick.ppm") + "'"), 0);
    const Bitmap decoded = ReadJpegFile(cmyk);
    const Bitmap shown = ReadPnm(ReadBytes(folder / "magick.ppm"));
    ASSERT_EQ(decoded.Width(), shown.Width());
    ASSERT_EQ(decoded.Height(), shown.Height());
    // The worst difference is taken over every colour byte, not per pixel, and must stay within 2.
    int worst = 0;
    for (int y = 0; y < decoded.Height(); ++y)
        for (int x = 0; x < decoded.Width() * 3; ++x)
            worst = std::max(worst, std::abs(decoded.ScanLine(y)[x] - shown.ScanLine(y)[x]));
    EXPECT_LE(worst, 2);
    // ImageMagick's files carry Adobe's marker, whose inverted inks djpeg converts the same way.
    EXPECT_EQ(Difference(decoded, Djpeg(folder, cmyk)), "");
}

// The first scan of a progressive file repeated until the file holds `scans`
// of them: the same data decoded again and again.
Bytes WithRepeatedFirstScan(const Bytes& jpeg, int scans) {
    // Finds the first start-of-scan marker (FF DA) and skips its header; the header length counts
    // its own two bytes but not the marker.
    std::size_t start = 0;
    while (!(jpeg[start] == 0xFF && jpeg[start + 1] == 0xDA)) ++start;
    std::size_t end = start + 2 + (jpeg[start + 2] << 8 | jpeg[start + 3]);
    while (!(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7))) ++end;
    // `result` holds everything up to the end of the first scan, and the loop then adds scans - 1
    // more copies of that scan. With scans = 600 the file holds 600 copies of it.
    Bytes result(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    for (int i = 1; i < scans; ++i)
        result.insert(result.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(start),
                      jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    result.insert(result.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(end), jpeg.end());
    return result;
}

// The default n = 0 lives on this declaration, because the definition below cannot repeat it.
std::size_t FindMarker(const Bytes& jpeg, std::uint8_t marker, int n = 0);

// `size` must not exceed bytes.size().
Bytes Cut(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Expected whenever picture data runs out. ReadJpegFile puts the file's name in front of it.
const std::string DataEndsEarly = "JPEG file is damaged: its data ends early.";

// `first` is taken by value, so it can be appended to and returned without changing the caller's
// bytes.
Bytes Joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const Bytes EndMarker = {0xFF, 0xD9};

// The offset of the n-th (from 0) marker `marker` in the file.
std::size_t FindMarker(const Bytes& jpeg, std::uint8_t marker, int n) {
    // Checks every byte pair, and n-- counts down on each match, so n = 2 returns the third
    // occurrence.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker && n-- == 0) return i;
    // Throwing makes the test fail instead of splicing at a wrong offset.
    throw std::runtime_error("marker not found");
}

// How much a decoding makes this process grow, in bytes: decoded in a child
// process, which reports the peak of its resident memory beyond what it
// started with.
std::int64_t MemoryGrowthOfDecoding(const Bytes& jpeg) {
    // Reads the kilobyte figure that follows `field` in /proc/self/status; it returns -1 when the
    // field is absent.
    auto residentKilobytes = [](const char* field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
        return -1LL;
    };
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    // Decoding in a fresh child keeps the test process's own earlier peak out of VmHWM. The growth
    // is the peak resident size minus the resident size before decoding, times 1024 to give bytes.
    const pid_t child = fork();
    if (child == 0) {
        const long long before = residentKilobytes("VmRSS:");
        try {
            Decode(jpeg);
        } catch (const Error&) {}
        const long long growth = (residentKilobytes("VmHWM:") - before) * 1024;
        write(pipeEnds[1], &growth, sizeof growth);
        _exit(0);
    }
    close(pipeEnds[1]);
    long long growth = -1;
    // If the child dies before writing its 8 bytes, the short read leaves growth at -1.
    if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(pipeEnds[0]);
    // Reaps the child so that no zombie is left behind.
    waitpid(child, nullptr, 0);
    return growth;
}

// Files damaged as they are in the wild: a file that lacks only its end
// marker, or holds stray bytes between markers, decodes as djpeg decodes it;
// one whose picture data runs out early is refused, whether the file ends
// there or a marker cuts it off.
TEST(JpegDecode, DamagedFilesDecodeAsDjpegOrAreRefused) {
    SKIP_WITHOUT_LIBJPEG_TOOLS();
    const TempFolder folder;
    const Bitmap photo = MakePhoto(61, 45, 8);
    const Bytes baseline = Cjpeg(folder, photo, "");
    const Bytes progressive = Cjpeg(folder, photo, "-progressive");
    const Bytes arithmetic = Cjpeg(folder, photo, "-arithmetic");
    const Bytes restarts = Cjpeg(folder, photo, "-restart 1");  // a restart marker after every MCU row
    // A cjpeg scan script with one scan per component (0, 1 and 2), so each colour component is
    // coded in its own scan.
    std::ofstream(folder / "scans.txt") << "0;\n1;\n2;\n";
    const Bytes componentScans = Cjpeg(folder, photo, "-scans '" + (folder / "scans.txt") + "'");
    // Drops the last two bytes, which are the end marker.
    const auto withoutEnd = [](const Bytes& jpeg) { return Cut(jpeg, jpeg.size() - 2); };
    // Gives an offset halfway between the first scan marker and the end of the file, which lies
    // inside entropy-coded data.
    const auto middleOfScan = [](const Bytes& jpeg) {
        const std::size_t scan = FindMarker(jpeg, 0xDA);
        return scan + (jpeg.size() - scan) / 2;
    };
    const Bytes strayBytes = {0x12, 0x34, 0x56};
    // The stray bytes go just before the first Huffman-table marker, where a decoder must skip
    // non-marker bytes.
    const std::size_t table = FindMarker(baseline, 0xC4);
    Bytes strayBeforeTable = Cut(baseline, table);
    strayBeforeTable = Joined(Joined(strayBeforeTable, strayBytes), Bytes(baseline.begin() + table, baseline.end()));
    Bytes strayBeforeEnd = Joined(Joined(withoutEnd(baseline), strayBytes), EndMarker);
    // The second restart interval loses its second half: the decoder meets
    // the next restart marker while it still needs data.
    const std::size_t secondInterval = FindMarker(restarts, 0xD0) + 2;
    // The data between RST0 + 2 and RST1 is the second interval. The first half of it is kept, and
    // then the file jumps to RST1.
    const std::size_t thirdInterval = FindMarker(restarts, 0xD1);
    Bytes cutInterval = Cut(restarts, (secondInterval + thirdInterval) / 2);
    cutInterval = Joined(cutInterval, Bytes(restarts.begin() + thirdInterval, restarts.end()));
    // Cutting a progressive file at its third scan marker keeps exactly two whole scans.
    const std::size_t thirdScan = FindMarker(progressive, 0xDA, 2);
    // Cutting at the second scan marker leaves only the first component's scan.
    const std::size_t secondComponentScan = FindMarker(componentScans, 0xDA, 1);

    struct Case {
        const char* name;
        Bytes bytes;
        std::string refusal;  // empty: decodes as djpeg
    };
    // A file that stops between scans is accepted only when an end marker follows:
    // Cut(progressive, thirdScan) alone is refused, and the same bytes plus EndMarker decode as
    // djpeg does.
    const Case cases[] = {
        {"baseline without end marker", withoutEnd(baseline), ""},
        {"progressive without end marker", withoutEnd(progressive), ""},
        {"arithmetic without end marker", withoutEnd(arithmetic), ""},
        {"restart markers without end marker", withoutEnd(restarts), ""},
        {"one scan per component without end marker", withoutEnd(componentScans), ""},
        {"stray bytes before a table", strayBeforeTable, ""},
        {"stray bytes before the end marker", strayBeforeEnd, ""},
        {"progressive, scans cut off by the end marker", Joined(Cut(progressive, thirdScan), EndMarker), ""},
        {"baseline cut in its scan", Cut(baseline, middleOfScan(baseline)), DataEndsEarly},
        {"baseline cut in its scan, then the end marker", Joined(Cut(baseline, middleOfScan(baseline)), EndMarker),
         DataEndsEarly},
        {"progressive cut in a scan, then the end marker",
         Joined(Cut(progressive, (thirdScan + FindMarker(progressive, 0xDA, 3)) / 2), EndMarker), DataEndsEarly},
        {"progressive ending between its scans", Cut(progressive, thirdScan), DataEndsEarly},
        {"one scan per component ending after the first", Cut(componentScans, secondComponentScan), DataEndsEarly},
        {"arithmetic cut in its scan", Cut(arithmetic, middleOfScan(arithmetic)), DataEndsEarly},
        {"a restart interval cut off by the next marker", cutInterval, DataEndsEarly},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Refused files are only checked for their message and are never handed to djpeg.
        if (!test.refusal.empty()) {
            EXPECT_EQ(DecodeError(test.bytes), test.refusal);
            continue;
        }
        // djpeg reads a file, so the damaged bytes are written out first.
        WriteBytes(folder / "damaged.jpg", test.bytes);
        EXPECT_EQ(Difference(Decode(test.bytes), Djpeg(folder, folder / "damaged.jpg")), "");
    }
}

// A few hundred bytes that declare a huge progressive picture and hold no
// data for it are refused at the first block, not decoded into gigabytes of
// grey.
TEST(JpegDecode, AHugePictureWithoutDataIsRefusedCheaply) {
    SKIP_WITHOUT_LIBJPEG_TOOLS();
    const TempFolder folder;
    Bytes huge = Cjpeg(folder, MakePhoto(16, 16, 3), "-progressive -sample 1x1");
    const std::size_t frame = FindMarker(huge, 0xC2);  // SOF2: length (2), precision (1), height (2), width (2)
    // Height and width each become the big-endian bytes 0x40 0x00, that is 16384, so the picture
    // declares 16384 x 16384 pixels.
    huge[frame + 5] = huge[frame + 7] = 0x40;
    huge[frame + 6] = huge[frame + 8] = 0x00;
    const std::size_t scan = FindMarker(huge, 0xDA);
    const std::size_t scanHeaderEnd = scan + 2 + (huge[scan + 2] << 8 | huge[scan + 3]);
    // The file keeps its headers up to the end of the first scan header, then the end marker, so
    // it holds no entropy data at all.
    huge = Joined(Cut(huge, scanHeaderEnd), EndMarker);
    EXPECT_LT(huge.size(), 1000u);
    EXPECT_EQ(DecodeError(huge), DataEndsEarly);
    EXPECT_LT(MemoryGrowthOfDecoding(huge), std::int64_t{256} << 20);  // decoding it whole took 2.4 GB
}

TEST(JpegDecode, RefusesDamagedFilesWithAReason) {
    SKIP_WITHOUT_LIBJPEG_TOOLS();
    const TempFolder folder;
    const Bytes good = Cjpeg(folder, MakePhoto(64, 48, 1), "");
    const Bytes progressive = Cjpeg(folder, MakePhoto(64, 48, 1), "-progressive");
    const std::size_t frame = FindMarker(good, 0xC0);
    const std::size_t scan = FindMarker(good, 0xDA);

    Bytes huge = good;  // SOF0: length (2), precision (1), height (2), width (2)
    // The bytes 0xFF 0xDC make 65500 for both height and width, the numbers the expected message
    // names.
    huge[frame + 5] = huge[frame + 7] = 0xFF;
    huge[frame + 6] = huge[frame + 8] = 0xDC;
    Bytes noWidth = good;
    // A zero width is read as a height-defined-later image, and the decoder refuses that.
    noWidth[frame + 7] = noWidth[frame + 8] = 0;
    // Random bytes after a start marker, with a fixed seed. They are only checked to be refused,
    // since the exact reason depends on those bytes.
    Bytes garbage = {0xFF, 0xD8};
    std::mt19937 random(5);
    for (int i = 0; i < 500; ++i) garbage.push_back(static_cast<std::uint8_t>(random()));
    // Everything before the frame header, followed by an end marker: tables, but no picture.
    Bytes tablesOnly = Cut(good, frame);
    tablesOnly.insert(tablesOnly.end(), {0xFF, 0xD9});
    Bytes badTable = good;
    badTable[FindMarker(good, 0xC4) + 4] = 0xFF;  // the first table's class and number

    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    // For a file that is not JPEG, the message names its first two bytes.
    const Case cases[] = {
        {"empty", {}, "Empty input file"},
        {"a BMP file", {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}, "Not a JPEG file: starts with 0x42 0x4d"},
        {"start marker only", {0xFF, 0xD8}, DataEndsEarly},
        {"headers without scan", Cut(good, scan), DataEndsEarly},
        {"cut in the scan data", Cut(good, scan + (good.size() - scan) / 2), DataEndsEarly},
        {"progressive cut in the scans", Cut(progressive, progressive.size() * 2 / 3), DataEndsEarly},
        {"huge declared size", huge, "Image too large: 65500 x 65500 pixels"},
        {"zero width", noWidth, "Empty JPEG image (DNL not supported)"},
        {"tables without image", tablesOnly, "JPEG datastream contains no image"},
        {"bad Huffman table", badTable, "Bogus DHT index 239"},
        {"hundreds of scans", WithRepeatedFirstScan(progressive, 600), "JPEG file has too many scans"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(DecodeError(test.bytes), test.message);
    }
    SCOPED_TRACE("garbage after the start marker");
    EXPECT_NE(DecodeError(garbage), "no error");
}

TEST(JpegDecode, SurvivesCorruptedBytes) {
    SKIP_WITHOUT_LIBJPEG_TOOLS();
    const TempFolder folder;
    for (const char* options : {"", "-progressive", "-arithmetic"}) {
        SCOPED_TRACE(options);
        const Bytes good = Cjpeg(folder, MakePhoto(40, 24, 2), options);
        // The fixed seed makes every run corrupt the same bytes, so a failure can be repeated.
        std::mt19937 random(11);
        for (int i = 0; i < 300; ++i) {
            Bytes bad = good;
            for (int changes = 0; changes < 4; ++changes)
                bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
            // Either outcome is accepted: a decoded picture with zero padding, or an Error with a
            // non-empty message. Any other exception escapes and fails the test.
            try {
                const Bitmap image = Decode(bad);
                EXPECT_TRUE(PaddingIsZero(image));
            } catch (const Error& error) {
                EXPECT_STRNE(error.what(), "");
            }
        }
    }
}

TEST(JpegFile, ReadingNamesTheFile) {
    const TempFolder folder;
    const std::string path = folder / "broken.jpg";
    // A start marker and a lone FF. ReadJpegFile puts "Cannot read file" and the path in front of
    // the decoder's message.
    WriteBytes(path, {0xFF, 0xD8, 0xFF});
    try {
        ReadJpegFile(path);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read file \"" + path + "\". " + DataEndsEarly);
    }
    EXPECT_THROW(ReadJpegFile(folder / "missing.jpg"), Error);
}

TEST(JpegEncode, EqualsCjpegByteForByte) {
    SKIP_WITHOUT_LIBJPEG_TOOLS();
    const TempFolder folder;
    // The sizes include a single pixel, long thin strips and a picture spanning several blocks in
    // both directions. WriteJpegFile must produce exactly what cjpeg writes with -quality 90
    // -baseline.
    const std::pair<int, int> sizes[] = {{1, 1}, {17, 9}, {640, 3}, {3, 640}, {301, 203}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Bitmap image = MakePhoto(width, height, 9);
        WriteJpegFile(image, folder / "ours.jpg");
        EXPECT_EQ(ReadBytes(folder / "ours.jpg"), Cjpeg(folder, image, "-quality 90 -baseline"));
    }
    SCOPED_TRACE("released pixels write as black");
    Bitmap released = MakePhoto(23, 11, 4);
    // After ReleasePixels, the picture must write the same bytes as a fresh Bitmap of the same
    // size.
    released.ReleasePixels();
    WriteJpegFile(released, folder / "ours.jpg");
    EXPECT_EQ(ReadBytes(folder / "ours.jpg"), Cjpeg(folder, Bitmap(23, 11), "-quality 90 -baseline"));
}

TEST(JpegEncode, RoundTripKeepsColoursInPlace) {
    const TempFolder folder;
    // Flat 16 x 16 squares, one per colour: JPEG keeps each close to its value.
    const TColor colours[] = {RGB(220, 30, 30), RGB(30, 200, 40), RGB(20, 40, 210), RGB(240, 240, 60)};
    Bitmap image(41, 39);  // partial squares at the right and bottom edges
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, colours[(x / 16 + y / 16 * 2) % 4]);
    WriteJpegFile(image, folder / "squares.jpg");
    const Bitmap decoded = ReadJpegFile(folder / "squares.jpg");
    ASSERT_EQ(decoded.Width(), 41);
    ASSERT_EQ(decoded.Height(), 39);
    EXPECT_TRUE(PaddingIsZero(decoded));
    // These are the centres of the four whole squares, plus one pixel in the partial square at the
    // bottom-right corner.
    const std::pair<int, int> centres[] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}, {38, 37}};
    for (const auto& [x, y] : centres) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        const TColor expected = image.Pixel(x, y);
        const TColor actual = decoded.Pixel(x, y);
        // Checks each of the three low bytes of the colour within 6 of the original.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>(actual >> shift & 0xFF), static_cast<int>(expected >> shift & 0xFF), 6);
    }
}

std::vector<std::string> FolderContents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Sorting makes comparisons independent of directory order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(JpegEncode, FailedWriteCreatesNothing) {
    const TempFolder folder;
    // Neither a write into a missing folder nor a write of an empty Bitmap may leave any file
    // behind, temporary or final.
    EXPECT_THROW(WriteJpegFile(MakePhoto(8, 8, 1), folder / "missing/out.jpg"), Error);
    EXPECT_TRUE(FolderContents(folder.Path()).empty());
    try {
        WriteJpegFile(Bitmap(), folder / "empty.jpg");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "There is no image to save");
    }
    EXPECT_TRUE(FolderContents(folder.Path()).empty());
}

// Limits the size of files this process writes, so that a write fails part way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Only the soft limit changes. SIGXFSZ is ignored so that passing the limit makes the
        // write fail with an error instead of killing the process.
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is declared inside the try block, so this destructor runs before the catch and
    // before the later unlimited write.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(JpegEncode, ExistingFileSurvivesAFailedWrite) {
    const TempFolder folder;
    const std::string target = folder / "photo.jpg";
    const Bytes original = {'k', 'e', 'e', 'p'};
    struct Case {
        const char* name;
        int size;      // of a noise picture
        rlim_t limit;  // on the file size
    };
    // A 200-pixel noise picture under a 2000-byte limit and a 1400-pixel one under a 200000-byte
    // limit make the write fail at two different points, as the cases' names say.
    const Case cases[] = {
        {"fails in the last piece", 200, 2000},
        {"fails in a full piece", 1400, 200000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WriteBytes(target, original);
        const Bitmap image = MakeNoise(test.size, test.size, 1);
        try {
            const FileSizeLimit limit(test.limit);
            WriteJpegFile(image, target);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()).rfind("Cannot write file \"" + target + "\". ", 0), 0u) << error.what();
        }
        // The four original bytes must remain, and photo.jpg must be the only name in the folder,
        // so no temporary file is left.
        EXPECT_EQ(ReadBytes(target), original);
        EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"photo.jpg"});
    }
    // Without a limit, the 1400-pixel noise picture must come to more than 1 MiB; the failure
    // message ties this to the second case.
    WriteJpegFile(MakeNoise(1400, 1400, 1), target);
    EXPECT_GT(fs::file_size(target), 1u << 20) << "the second case must fill a whole piece";
}

}  // namespace
}  // namespace quorvane
