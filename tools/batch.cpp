// quorvane-batch: the editor's work on files, without a window.
//
//   quorvane-batch INPUT OUTPUT [OPTION]...   (quorvane-batch --help lists them)
//   quorvane-batch --out-dir DIR INPUT... [OPTION]...
//
// INPUT is opened as the editor opens a file (whole image selected), or is
// "scanner:" for one page from the default TWAIN source; the
// options act on the document in the order given, as the editor's commands
// would, and the document is saved to OUTPUT as the editor saves.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/document.h"
#include "custom/custom_filter.h"
#include "custom/filter_file.h"
#include "filters/command_table.h"
#include "filters/feather.h"
#include "filters/geometry.h"
#include "filters/kernels/work_progress.h"
#include "filters/noise.h"
#include "filters/statistics.h"
#include "platform/console_messages.h"
#include "platform/services.h"
#include "sources/scanner_input.h"
#include "tools/many_files.h"
#include "tools/progress_line.h"

namespace quorvane {
namespace {

// 1 when a file could not be done, 2 for a command line problem found before any file is opened.
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// One function-local progress line shared by messages, statistics and progress, so each can clear
// or redraw the line the others leave on the terminal.
ProgressLine& Terminal() {
    static ProgressLine line;
    return line;
}

// Where the messages of the file at work go: standard error, or with
// --out-dir the parent process, which names the file.
Say Said = [](const std::string& line) { Terminal().Print("quorvane-batch: " + line); };

void PrintHelp() {
    std::printf(
        "Usage: quorvane-batch INPUT OUTPUT [OPTION]...\n"
        "  or:  quorvane-batch --out-dir DIR INPUT... [OPTION]...\n"
        "\n"
        "Opens INPUT (a path containing .bmp or .jpg, in any case, or scanner: for one\n"
        "page from the default scanner), applies the options\n"
        "in the order given, and saves the document to OUTPUT (.bmp: 24-bit BMP,\n"
        ".jpg: JPEG at quality 90). The whole image is selected after opening.\n"
        "\n"
        "With --out-dir, every INPUT file gets the same options and is saved in the\n"
        "folder DIR under its own file name, one process per core working at once.\n"
        "A file that fails is one line on standard error and the others go on; the\n"
        "exit status is 1 when any failed. An input whose output would replace the\n"
        "input itself or an earlier input's output is not processed and fails.\n"
        "On a terminal, a line on standard error shows the progress.\n"
        "\n"
        "  --out-dir DIR     process every INPUT into the folder DIR (made if missing)\n"
        "  --select L,T,R,B  select columns L..R and rows T..B (both inclusive), as a\n"
        "                    mouse drag from (L,T) to (R,B) would; a selection one\n"
        "                    pixel wide or high or less selects the whole image\n"
        "  --filter NAME     run a command of the Filters menu on the selection (below)\n"
        "  --feather R,G,B   Filters > Feather with the colour R,G,B (0..255 each)\n"
        "  --custom 'RED;GREEN;BLUE'\n"
        "                    run a custom filter on the selection: one expression in\n"
        "                    R1, G1 and B1 per channel, spaces removed as the Custom\n"
        "                    filter dialog removes them\n"
        "  --custom-file FILE.fil\n"
        "                    run the custom filter saved in a filter file\n"
        "  --resize W,H[,smooth]\n"
        "                    Deform > Resize to W x H pixels by nearest neighbour; with\n"
        "                    smooth, one 3 x 3 mean pass follows when the image grows\n"
        "                    in either direction (the dialog's pseudo interpolation)\n"
        "  --statistics      print Filters > Statistics of the image to standard output\n"
        "  --seed N          from here on, seed the noise generator with N\n"
        "                    (0..4294967295) instead of the clock, so runs repeat\n"
        "  --help            show this text\n"
        "\n"
        "Filters:\n");
    // The filter list is built from the command table, each name left-aligned in 26 columns. A row
    // with an empty filter name is left out, as it is in FindFilterCommand's use.
    for (const CommandRow& command : CommandRows())
        if (*command.filter != '\0') std::printf("  %-26s %s\n", command.filter, MenuPath(command).c_str());
}

int Usage(const std::string& problem) {
    // Returns ExitUsage so a caller can write return Usage(...) at the point the problem is found.
    std::fprintf(stderr, "quorvane-batch: %s (see quorvane-batch --help)\n", problem.c_str());
    return ExitUsage;
}

// COUNT comma-separated integers from MINIMUM to MAXIMUM, or nothing.
std::optional<std::vector<long long>> ParseNumbers(const std::string& text, std::size_t count, long long minimum,
                                                   long long maximum) {
    std::vector<long long> values;
    const char* at = text.c_str();
    // Each turn reads one number and then checks the character after it: a comma between numbers,
    // the string's end after the last. For "3,2,30,15" with count 4, this gives 3, 2, 30 and 15.
    // "1,2," with count 2 fails because a comma follows the last number.
    while (values.size() < count) {
        char* end = nullptr;
        // errno is cleared first, because strtoll only sets it, to ERANGE, on overflow and never
        // clears it.
        errno = 0;
        const long long value = std::strtoll(at, &end, 10);
        // end == at means no digits were read. strtoll also takes leading white space and a sign,
        // so " -5" is read as -5 and then range-checked.
        if (end == at || errno != 0 || value < minimum || value > maximum) return std::nullopt;
        values.push_back(value);
        if (*end != (values.size() < count ? ',' : '\0')) return std::nullopt;
        // This steps past the comma. After the last number the loop ends, so nothing past the
        // terminator is read.
        at = end + 1;
    }
    return values;
}

// "RED;GREEN;BLUE" as three expressions, or nothing without exactly three.
std::optional<FilterExpressions> SplitExpressions(const std::string& text) {
    const std::size_t first = text.find(';');
    // With no first semicolon, second stays npos and the text is refused.
    const std::size_t second = first == std::string::npos ? first : text.find(';', first + 1);
    if (second == std::string::npos || text.find(';', second + 1) != std::string::npos) return std::nullopt;
    // "R1;G1*2;B1" has its semicolons at 2 and 7, giving "R1", "G1*2" and "B1". Empty parts pass,
    // so ";;" gives three empty expressions.
    return FilterExpressions{text.substr(0, first), text.substr(first + 1, second - first - 1),
                             text.substr(second + 1)};
}

// The Custom filter dialog's OK without the snapshot.
void ApplyCustomFilter(const FilterExpressions& expressions) {
    // One parser is kept for the whole process and reused by every custom action.
    static TMathParser parser;
    CustomFilter(parser, WithoutSpaces(expressions.red), WithoutSpaces(expressions.green),
                 WithoutSpaces(expressions.blue));
    ReDraw();
}

void Select(const TRect& rect) {
    Selection = rect;
    // A selection one pixel wide or high or less becomes the whole image, as the help promises.
    SelectAllIfEmpty();
    ReDraw();
}

// The clock is given a function with no captures, so the seed it returns lives in this variable.
std::uint32_t NoiseSeed = 0;
std::uint32_t FixedNoiseSeed() { return NoiseSeed; }

void PrintStatistics() {
    // The progress line is cleared first so the statistics start on a clean line of their own.
    Terminal().Clear();
    // The statistics text is printed with "\n" as its line breaks.
    std::printf("%s\n", LineBreaksAs(StatisticsText(MeasureImage(), CurrentFileName), "\n").c_str());
}

// --resize's value: WIDTH,HEIGHT[,smooth].
struct ResizeRequest {
    std::int32_t width;
    std::int32_t height;
    bool smooth;
};

std::optional<ResizeRequest> ParseResize(const std::string& value) {
    const std::string smoothSuffix = ",smooth";
    // "640,480,smooth" leaves "640,480" with smooth set. "640,480,Smooth" keeps its suffix, so
    // ParseNumbers fails at the third comma.
    const bool smooth = value.ends_with(smoothSuffix);
    const auto size =
        ParseNumbers(smooth ? value.substr(0, value.size() - smoothSuffix.size()) : value, 2, 1, INT32_MAX);
    if (!size) return std::nullopt;
    return ResizeRequest{static_cast<std::int32_t>((*size)[0]), static_cast<std::int32_t>((*size)[1]), smooth};
}

using Action = std::function<void()>;

// An option with a value: what a bad value is told, and the action it makes
// (nothing for a bad value).
struct ValueOption {
    // The option as typed, like "--select".
    const char* name;
    // Completes the usage line "NAME takes EXPECTS, not VALUE" for a bad value.
    const char* expects;
    // Checks the value while the command line is read, so a bad value stops the program before any
    // file is opened. The returned action runs later, once for each file.
    std::optional<Action> (*makeAction)(const std::string& value);
};

const ValueOption ValueOptions[] = {
    {"--select", "LEFT,TOP,RIGHT,BOTTOM",
     [](const std::string& value) -> std::optional<Action> {
         // Corners take any 32-bit values, negative or past the image, and Select decides what
         // they select.
         const auto corners = ParseNumbers(value, 4, INT32_MIN, INT32_MAX);
         if (!corners) return std::nullopt;
         const auto& c = *corners;
         const TRect rect{static_cast<std::int32_t>(c[0]), static_cast<std::int32_t>(c[1]),
                          static_cast<std::int32_t>(c[2]), static_cast<std::int32_t>(c[3])};
         return [rect] { Select(rect); };
     }},
    {"--filter", "the name of a filter",
     [](const std::string& value) -> std::optional<Action> {
         const CommandRow* command = FindFilterCommand(value);
         // A null result makes Run report an unknown filter instead of the expects text.
         if (command == nullptr) return std::nullopt;
         // The editor's command without its undo snapshot.
         return [command] {
             // RunSteps runs the row's steps in the same order the test's RunStep loop does.
             RunSteps(command->steps);
             ReDraw();
         };
     }},
    {"--feather", "RED,GREEN,BLUE from 0 to 255",
     [](const std::string& value) -> std::optional<Action> {
         const auto channels = ParseNumbers(value, 3, 0, 255);
         if (!channels) return std::nullopt;
         const auto& c = *channels;
         const TColor colour =
             RGB(static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2]));
         return [colour] {
             Feather(colour);
             ReDraw();
         };
     }},
    {"--custom", "'RED;GREEN;BLUE'",
     [](const std::string& value) -> std::optional<Action> {
         const std::optional<FilterExpressions> expressions = SplitExpressions(value);
         if (!expressions) return std::nullopt;
         return [expressions] { ApplyCustomFilter(*expressions); };
     }},
    {"--custom-file", "a filter file",
     [](const std::string& value) -> std::optional<Action> {
         // This never fails while the command line is read. The filter file is only read when the
         // action runs, once for each file processed.
         return [value] { ApplyCustomFilter(ReadFilterFile(value)); };
     }},
    {"--resize", "WIDTH,HEIGHT or WIDTH,HEIGHT,smooth (sizes from 1)",
     [](const std::string& value) -> std::optional<Action> {
         const std::optional<ResizeRequest> resize = ParseResize(value);
         if (!resize) return std::nullopt;
         return [resize] {
             // The image's width and height are read when the action runs, so an earlier option
             // that changed the size is taken into account.
             ResizeWithPseudoInterpolation(resize->width, resize->height, ImageBitmap.Width(), ImageBitmap.Height(),
                                           resize->smooth);
             ReDraw();
         };
     }},
    {"--seed", "a number from 0 to 4294967295",
     [](const std::string& value) -> std::optional<Action> {
         // UINT32_MAX fits in long long, so the full unsigned range is accepted and the cast is
         // exact.
         const auto seed = ParseNumbers(value, 1, 0, UINT32_MAX);
         if (!seed) return std::nullopt;
         const auto fixed = static_cast<std::uint32_t>((*seed)[0]);
         return [fixed] {
             // The seed is stored before the clock is switched, and only actions after this one
             // see it.
             NoiseSeed = fixed;
             SetNoiseClock(FixedNoiseSeed);
         };
     }},
};

const ValueOption* FindValueOption(const std::string& name) {
    // A linear search of the table, first match by exact name.
    for (const ValueOption& option : ValueOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// Runs the options in order, each an equal part of the progress. With
// `followed`, on a terminal, they run on a thread of their own while the
// progress line follows them.
void RunActions(const std::vector<Action>& actions, bool followed) {
    const auto runAll = [&actions] {
        for (std::size_t index = 0; index < actions.size(); ++index) {
            // Created for the length of one action with its index and the count, so with three
            // options the second one covers the middle third of the progress.
            const ProgressPart part(static_cast<int>(index), static_cast<int>(actions.size()));
            actions[index]();
        }
    };
    // Without following, or when standard error is not a terminal, the actions run on this thread
    // with no progress shown.
    if (!followed || !Terminal().OnTerminal()) {
        runAll();
        return;
    }
    WorkProgress progress;
    WorkThread worker(progress, runAll);
    // The line is redrawn every 200 milliseconds until the work ends. The percentage truncates, so
    // Done() of 0.457 shows 45%.
    while (!worker.WaitFor(std::chrono::milliseconds(200)))
        Terminal().Show("quorvane-batch: " + std::to_string(static_cast<int>(progress.Done() * 100)) + "%");
    // The line is cleared before Finish so later output does not land after a stale percentage.
    Terminal().Clear();
    worker.Finish();
}

// Opens the input, runs the options and saves the output; true when the
// output was written.
bool ProcessFile(const std::string& input, const std::string& output, std::vector<Action> actions,
                 const std::optional<ResizeRequest>& lastResize, bool followed) {
    // A resize without smoothing just before a BMP save writes the rows as
    // it makes them, without holding the resized picture.
    const bool resizeWhileSaving = lastResize && !lastResize->smooth && IsBmpFileName(output);
    // lastResize is set only when --resize was the last action option, so the action dropped here
    // is that resize, which WriteResizedBmpFile below does in its place.
    if (resizeWhileSaving) actions.pop_back();
    // In --out-dir mode one worker process handles many files, so each file starts from a fresh
    // document.
    ResetDocument();
    bool saved = false;
    const bool finished = RunGuarded([&] {
        CurrentFileName = input;
        // A failed open leaves saved false, and the actions never run.
        if (!(CurrentFileName == ScannerInput ? OpenScanner() : OpenFile(CurrentFileName))) return;
        RunActions(actions, followed);
        if (resizeWhileSaving) {
            WriteResizedBmpFile(lastResize->width, lastResize->height, output);
            saved = true;
        } else {
            saved = SaveImageFile(output);
        }
    });
    // The file counts as written only when the guarded work ran to its end and the save succeeded.
    return finished && saved;
}

int Run(int argc, char** argv) {
    std::vector<std::string> positional;
    std::vector<Action> actions;
    std::optional<ResizeRequest> lastResize;  // when the last option is --resize
    std::optional<std::string> outFolder;
    // Options are read in order and the first problem stops the run, so "--filter nope --help"
    // reports the unknown filter and never shows the help.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            PrintHelp();
            return 0;
        }
        if (argument == "--out-dir") {
            if (i + 1 >= argc) return Usage(argument + " needs a value");
            // --out-dir neither adds an action nor resets lastResize, so it may come after a final
            // --resize.
            outFolder = argv[++i];
        } else if (argument == "--statistics") {
            actions.push_back(PrintStatistics);
            // Any later action means --resize is no longer last.
            lastResize.reset();
        } else if (const ValueOption* option = FindValueOption(argument)) {
            if (i + 1 >= argc) return Usage(argument + " needs a value");
            const std::string value = argv[++i];
            std::optional<Action> action = option->makeAction(value);
            if (!action) {
                if (argument == "--filter") return Usage("unknown filter " + value);
                return Usage(argument + " takes " + option->expects + ", not " + value);
            }
            actions.push_back(std::move(*action));
            // The value is parsed a second time to keep its sizes; any other option clears
            // lastResize.
            lastResize = argument == "--resize" ? ParseResize(value) : std::nullopt;
        } else if (argument.size() > 1 && argument[0] == '-' && argument != "-") {
            return Usage("unknown option " + argument);
        } else {
            positional.push_back(argument);
        }
    }
    if (outFolder) {
        if (positional.empty()) return Usage("give at least one INPUT file with --out-dir");
        if (std::find(positional.begin(), positional.end(), ScannerInput) != positional.end())
            return Usage(std::string(ScannerInput) + " cannot be an INPUT with --out-dir");
        std::error_code made;
        std::error_code checked;
        // A failure here is only reported if the folder is also not there afterwards, so a folder
        // that already exists passes.
        std::filesystem::create_directories(*outFolder, made);
        if (!std::filesystem::is_directory(*outFolder, checked))
            return Usage("cannot make the folder " + *outFolder + (made ? ": " + made.message() : ""));
        // This runs in the worker processes. Setting Said to say sends the file's messages to the
        // parent, which prefixes them with the input. followed is false, because the parent's line
        // shows file counts.
        const FileWork work = [&actions, &lastResize](const std::string& input, const std::string& output,
                                                      const Say& say) {
            Said = say;
            return ProcessFile(input, output, actions, lastResize, false);
        };
        // ProcessFiles returns the number of failed inputs.
        return ProcessFiles(*outFolder, positional, work, Terminal()) == 0 ? 0 : ExitFailed;
    }
    if (positional.size() != 2) return Usage("give one INPUT and one OUTPUT file");
    return ProcessFile(positional[0], positional[1], actions, lastResize, true) ? 0 : ExitFailed;
}

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
    // Boxes become lines; a question is answered No.
    quorvane::ConsoleMessages messages("", [](const std::string& line) { quorvane::Said(line); });
    quorvane::TheServices().messages = &messages;
    return quorvane::Run(argc, argv);
}
