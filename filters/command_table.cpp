/*
 * Builds the static table of menu rows that the filter commands come from. Each row gives, in this
 * order, its parent row's name, its own name, a caption, a handler name, a picture index, a filter
 * key and a list of steps. Menu and Rule rows have no handler, filter or steps; OwnHandler rows
 * have a handler but no filter. Command rows carry a filter key and the steps that carry it out.
 * FindFilterCommand finds a row by its filter key, MenuPath follows parent names up to a top-level
 * row, and StepText writes one step through the Signatures table.
 */
#include "filters/command_table.h"

#include <iterator>
#include <string_view>

namespace quorvane {

namespace {

// A submenu row: other rows hang under it by naming it as their parent, and "" as parent makes it
// a top-level menu.
CommandRow Menu(const char* parent, const char* name, const char* caption) {
    return {parent, name, caption, "", -1, "", {}};
}

// A separator with caption "-" and an empty name; MenuPath never matches an empty name, so no row
// can hang under a separator.
CommandRow Rule(const char* parent) { return {parent, "", "-", "", -1, "", {}}; }

// A command whose handler does its own work: a report, a window or a dialog.
CommandRow OwnHandler(const char* parent, const char* name, const char* caption, const char* handler,
                      int picture = -1) {
    // The empty filter key keeps these rows out of FindFilterCommand, which skips every row whose
    // filter is empty.
    return {parent, name, caption, handler, picture, "", {}};
}

CommandRow Command(const char* parent, const char* name, const char* caption, const char* handler, const char* filter,
                   std::vector<Step> steps) {
    // The steps run in list order; Sepia's Grayscale followed by AdjustChannels are both point
    // steps, which RunSteps may compose into one pass.
    return {parent, name, caption, handler, -1, filter, std::move(steps)};
}

// Each primitive's name and how many arguments it takes, in the order of Primitive.
struct Signature {
    const char* name;
    int arguments;
};
// Indexed by the numeric value of Primitive, so the names must stay in the enumeration's order;
// the counts tell StepText how many of a step's arguments to print.
constexpr Signature Signatures[] = {
    {"AdjustChannels", 3}, {"BlackAndWhite", 0},     {"Grayscale", 0},
    {"InvertChannels", 1}, {"LogarithmChannels", 1}, {"AdjustContrast", 1},
    {"SwapChannels", 0},   {"OptimizeLevels", 0},    {"Mean", 1},
    {"AddNoise", 1},       {"FindEdges", 0},         {"AdjustSharpness", 1},
    {"MirrorImage", 1},    {"ReflectImage", 1},      {"RotateImage", 1},
    {"CropImage", 0},
};
// Checks only that the table has one entry per enumerator up to CropImage; a name put in the wrong
// place would still compile.
static_assert(std::size(Signatures) == static_cast<std::size_t>(Primitive::CropImage) + 1);

}  // namespace

// clang-format off
const std::vector<CommandRow>& CommandRows() {
    using namespace step;
    // A function-local static, built once on the first call, so the row pointers that
    // FindFilterCommand returns and MenuPath follows stay valid for the rest of the program. The
    // '&' in a caption marks the menu's access key. The InvertChannels and LogarithmChannels
    // arguments follow the captions: 0 all, 1 red, 2 green, 3 blue.
    static const std::vector<CommandRow> rows = {
        Menu("", "FiltersMenu", "F&ilters"),
        OwnHandler("FiltersMenu", "StatisticsMenu", "&Statistics", "StatisticsMenuClick", 7),
        OwnHandler("FiltersMenu", "ZoomMenu", "&Zoom", "ZoomMenuClick", 8),
        Rule("FiltersMenu"),
        OwnHandler("FiltersMenu", "RetouchMenu", "&Retouch", "RetouchMenuClick", 12),
        Rule("FiltersMenu"),
        OwnHandler("FiltersMenu", "CustomfilterMenu", "&Custom filter", "CustomfilterMenuClick"),
        Rule("FiltersMenu"),
        Command("FiltersMenu", "BlackandwhiteMenu", "&Black and white", "BlackandwhiteMenuClick", "black-and-white", {BlackAndWhite()}),
        Menu("FiltersMenu", "BrightnessMenu", "B&rightness"),
        Command("BrightnessMenu", "IncreaseBrightnessMenu", "&Increase", "IncreaseBrightnessMenuClick", "brightness-increase", {AdjustChannels(25, 25, 25)}),
        Command("BrightnessMenu", "DecreaseBrightnessMenu", "&Decrease", "DecreaseBrightnessMenuClick", "brightness-decrease", {AdjustChannels(-25, -25, -25)}),
        Menu("FiltersMenu", "ChannelsMenu", "&Channels"),
        Menu("ChannelsMenu", "RedMenu", "&Red"),
        Command("RedMenu", "IncreaseRedMenu", "&Increase", "IncreaseRedMenuClick", "red-increase", {AdjustChannels(25, 0, 0)}),
        Command("RedMenu", "DecreaseRedMenu", "&Decrease", "DecreaseRedMenuClick", "red-decrease", {AdjustChannels(-25, 0, 0)}),
        Menu("ChannelsMenu", "Greenmenu", "&Green"),
        Command("Greenmenu", "IncreaseGreenMenu", "&Increase", "IncreaseGreenMenuClick", "green-increase", {AdjustChannels(0, 25, 0)}),
        Command("Greenmenu", "DecreaseGreenMenu", "&Decrease", "DecreaseGreenMenuClick", "green-decrease", {AdjustChannels(0, -25, 0)}),
        Menu("ChannelsMenu", "BlueMenu", "&Blue"),
        Command("BlueMenu", "IncreaseBlueMenu", "&Increase", "IncreaseBlueMenuClick", "blue-increase", {AdjustChannels(0, 0, 25)}),
        Command("BlueMenu", "DecreaseBlueMenu", "&Decrease", "DecreaseBlueMenuClick", "blue-decrease", {AdjustChannels(0, 0, -25)}),
        Command("FiltersMenu", "GrayscaleMenu", "&Grayscale", "GrayscaleMenuClick", "grayscale", {Grayscale()}),
        Menu("FiltersMenu", "InvertMenu", "&Invert"),
        Command("InvertMenu", "InvertAllmenu", "&All", "InvertAllmenuClick", "invert-all", {InvertChannels(0)}),
        Rule("InvertMenu"),
        Command("InvertMenu", "InvertRedMenu", "&Red", "InvertRedMenuClick", "invert-red", {InvertChannels(1)}),
        Command("InvertMenu", "InvertGreenMenu", "&Green", "InvertGreenMenuClick", "invert-green", {InvertChannels(2)}),
        Command("InvertMenu", "InvertBlueMenu", "&Blue", "InvertBlueMenuClick", "invert-blue", {InvertChannels(3)}),
        Menu("FiltersMenu", "LogaritmizeMenu", "&Logaritmize"),
        Command("LogaritmizeMenu", "LogaritmizeAllMenu", "&All", "LogaritmizeAllMenuClick", "logarithm-all", {LogarithmChannels(0)}),
        Rule("LogaritmizeMenu"),
        Command("LogaritmizeMenu", "LogaritmizeRedMenu", "&Red", "LogaritmizeRedMenuClick", "logarithm-red", {LogarithmChannels(1)}),
        Command("LogaritmizeMenu", "LogaritmizeGreenMenu", "&Green", "LogaritmizeGreenMenuClick", "logarithm-green", {LogarithmChannels(2)}),
        Command("LogaritmizeMenu", "LogaritmizeBlueMenu", "&Blue", "LogaritmizeBlueMenuClick", "logarithm-blue", {LogarithmChannels(3)}),
        Menu("FiltersMenu", "MirrorMenu", "&Mirror"),
        Command("MirrorMenu", "HorisontallyMenu", "&Horisontally", "HorisontallyMenuClick", "mirror-horizontal", {MirrorImage(0)}),
        Command("MirrorMenu", "VerticallyMenu", "&Vertically", "VerticallyMenuClick", "mirror-vertical", {MirrorImage(1)}),
        Command("FiltersMenu", "OptimizeMenu", "&Optimize", "OptimizeMenuClick", "optimize", {OptimizeLevels()}),
        Command("FiltersMenu", "SepiaMenu", "&Sepia", "SepiaMenuClick", "sepia", {Grayscale(), AdjustChannels(25, 0, -25)}),
        Rule("FiltersMenu"),
        Menu("FiltersMenu", "ContrastMenu", "Co&ntrast"),
        Command("ContrastMenu", "IncreaseContrastmenu", "&Increase", "IncreaseContrastmenuClick", "contrast-increase", {AdjustContrast(false)}),
        Command("ContrastMenu", "DecreaseContrastmenu", "&Decrease", "DecreaseContrastmenuClick", "contrast-decrease", {AdjustContrast(true)}),
        Command("FiltersMenu", "FindEdgesMenu", "&Find edges", "FindEdgesMenuClick", "find-edges", {FindEdges()}),
        Command("FiltersMenu", "MeanvalueMenu", "&Mean value", "MeanvalueMenuClick", "mean-value", {Mean(5)}),
        Menu("FiltersMenu", "NoiseMenu", "&Noise"),
        Command("NoiseMenu", "AddNoiseMenu", "&Add", "AddNoiseMenuClick", "noise-add", {AddNoise(25)}),
        Command("NoiseMenu", "RemoveNoiseMenu", "&Remove", "RemoveNoiseMenuClick", "noise-remove", {Mean(1)}),
        Menu("FiltersMenu", "SharpnessMenu", "S&harpness"),
        Command("SharpnessMenu", "IncreaseSharpnessMenu", "&Increase", "IncreaseSharpnessMenuClick", "sharpness-increase", {AdjustSharpness(false)}),
        Command("SharpnessMenu", "DecreaseSharpnessMenu", "&Decrease", "DecreaseSharpnessMenuClick", "sharpness-decrease", {AdjustSharpness(true)}),
        Rule("FiltersMenu"),
        Command("FiltersMenu", "DrawnMenu", "&Drawn", "DrawnMenuClick", "drawn", {Mean(1), FindEdges(), InvertChannels(0), AdjustContrast(false)}),
        OwnHandler("FiltersMenu", "FeatherMenu", "&Feather", "FeatherMenuClick"),
        Menu("FiltersMenu", "PhotoMenu", "&Photo effects"),
        Command("PhotoMenu", "Early20thCenturyMenu", "&Early 20:th century", "Early20thCenturyMenuClick", "early-20th-century",
                {AddNoise(25), Mean(1), Grayscale(), AdjustChannels(25, 13, -25), AdjustContrast(false)}),
        Command("PhotoMenu", "CheapcolorcameraMenu", "&Cheap color camera", "CheapcolorcameraMenuClick", "cheap-color-camera",
                {AdjustChannels(25, 0, 0), AddNoise(25), Mean(1), AdjustContrast(false)}),
        Menu("FiltersMenu", "ReflectionMenu", "R&eflection"),
        Command("ReflectionMenu", "ReflectionHorisontallyMenu", "&Horisontally", "ReflectionHorisontallyMenuClick", "reflection-horizontal", {ReflectImage(0), OptimizeLevels()}),
        Command("ReflectionMenu", "ReflectionVerticallyMenu", "&Vertically", "ReflectionVerticallyMenuClick", "reflection-vertical", {ReflectImage(1), OptimizeLevels()}),
        Command("FiltersMenu", "SwapchannelsMenu", "S&wap channels", "SwapchannelsMenuClick", "swap-channels", {SwapChannels()}),
        Menu("", "DeformMenu", "&Deform"),
        Command("DeformMenu", "CropMenu", "&Crop", "CropMenuClick", "crop", {CropImage()}),
        OwnHandler("DeformMenu", "ResizeMenu", "&Resize", "ResizeMenuClick"),
        Menu("DeformMenu", "Rotate1", "R&otate"),
        Command("Rotate1", "LeftMenu", "&Left", "LeftMenuClick", "rotate-left", {RotateImage(0)}),
        Command("Rotate1", "RightMenu", "&Right", "RightMenuClick", "rotate-right", {RotateImage(1)}),
    };
    return rows;
}
// clang-format on

const CommandRow* FindFilterCommand(const std::string& filter) {
    // A linear search in which the first match wins; for "sepia" it returns the Sepia row, and for
    // an unknown key or "" it returns nullptr, since every row whose filter is empty is skipped.
    for (const CommandRow& row : CommandRows())
        if (*row.filter != '\0' && row.filter == filter) return &row;
    return nullptr;
}

// Captions are prepended as the walk climbs: for IncreaseRedMenu it builds "Increase", then "Red >
// Increase", then "Channels > Red > Increase", and ends at "Filters > Channels > Red > Increase"
// because FiltersMenu has the empty parent.
std::string MenuPath(const CommandRow& row) {
    std::string path;
    for (const CommandRow* at = &row; at != nullptr;) {
        std::string caption = at->caption;
        // Removes every '&', so the access-key marks never reach the path text.
        std::erase(caption, '&');
        path = path.empty() ? caption : caption + " > " + path;
        const std::string_view parent = at->parent;
        // Cleared first, so the loop ends when the parent is empty or no row carries that name.
        at = nullptr;
        // There is no break, so if two rows shared a name the last one in the table would be
        // taken.
        for (const CommandRow& candidate : CommandRows())
            if (!parent.empty() && candidate.name == parent) at = &candidate;
    }
    return path;
}

std::string StepText(const Step& step) {
    const Signature& signature = Signatures[static_cast<std::size_t>(step.primitive)];
    std::string text = std::string(signature.name) + "(";
    // Prints only the first signature.arguments values, comma-separated: AdjustChannels(25, 0,
    // -25) gives "AdjustChannels(25, 0, -25)" and Grayscale gives "Grayscale()".
    for (int i = 0; i < signature.arguments; ++i) text += (i == 0 ? "" : ", ") + std::to_string(step.arguments[i]);
    return text + ")";
}

}  // namespace quorvane
