// The command table: every row of the Filters and Deform menus. A command's
// row gives its menu place and caption, its click handler's name, its name
// for quorvane-batch's --filter, and the primitives it runs with their
// arguments.
//
// The editor builds those two menus from the rows and runs a command that
// has primitives through one handler: UpdateUndo, the primitives in order,
// ReDraw. quorvane-batch offers the same commands by their filter names and
// runs the same primitives. A new filter is a kernel (filters/kernels/), its
// primitive, its step (below, and run in command_runner.cpp) and a row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

// The primitives a command runs, each acting on the document.
enum class Primitive : std::uint8_t {
    AdjustChannels,
    BlackAndWhite,
    Grayscale,
    InvertChannels,
    LogarithmChannels,
    AdjustContrast,
    SwapChannels,
    OptimizeLevels,
    Mean,
    AddNoise,
    FindEdges,
    AdjustSharpness,
    MirrorImage,
    ReflectImage,
    RotateImage,
    CropImage,
};

// A primitive with its arguments (those it does not take are 0).
struct Step {
    Primitive primitive;
    std::array<std::int32_t, 3> arguments{};

    bool operator==(const Step&) const = default;
};

// Steps as the rows write them, named after the primitives they call.
namespace step {
constexpr Step AdjustChannels(std::int32_t dR, std::int32_t dG, std::int32_t dB) {
    return {Primitive::AdjustChannels, {dR, dG, dB}};
}
constexpr Step BlackAndWhite() { return {Primitive::BlackAndWhite}; }
constexpr Step Grayscale() { return {Primitive::Grayscale}; }
constexpr Step InvertChannels(std::int32_t selector) { return {Primitive::InvertChannels, {selector}}; }
constexpr Step LogarithmChannels(std::int32_t selector) { return {Primitive::LogarithmChannels, {selector}}; }
constexpr Step AdjustContrast(bool decrease) { return {Primitive::AdjustContrast, {decrease}}; }
constexpr Step SwapChannels() { return {Primitive::SwapChannels}; }
constexpr Step OptimizeLevels() { return {Primitive::OptimizeLevels}; }
constexpr Step Mean(std::int32_t n) { return {Primitive::Mean, {n}}; }
constexpr Step AddNoise(std::int32_t n) { return {Primitive::AddNoise, {n}}; }
constexpr Step FindEdges() { return {Primitive::FindEdges}; }
constexpr Step AdjustSharpness(bool decrease) { return {Primitive::AdjustSharpness, {decrease}}; }
constexpr Step MirrorImage(std::int32_t direction) { return {Primitive::MirrorImage, {direction}}; }
constexpr Step ReflectImage(std::int32_t direction) { return {Primitive::ReflectImage, {direction}}; }
constexpr Step RotateImage(std::int32_t direction) { return {Primitive::RotateImage, {direction}}; }
constexpr Step CropImage() { return {Primitive::CropImage}; }
}  // namespace step

// A menu, a rule or a command of the Filters and Deform menus.
struct CommandRow {
    const char* parent;       // the menu it stands in; "" for the menu bar
    const char* name;         // the menu item's name; "" for a rule
    const char* caption;      // "-" for a rule
    const char* handler;      // the click handler's name; "" for a menu or a rule
    int picture = -1;         // the menu picture's index, -1 for none
    const char* filter = "";  // quorvane-batch's --filter name; "" where it offers none
    // What the command runs between its undo snapshot and its repaint;
    // empty for a command whose handler has behaviour of its own.
    std::vector<Step> steps;

    bool IsRule() const { return *name == '\0'; }
    bool IsMenu() const { return !IsRule() && *handler == '\0'; }
};

// The rows of the Filters and Deform menus, in menu order.
const std::vector<CommandRow>& CommandRows();

// The row offered to quorvane-batch as `filter`, or nullptr.
const CommandRow* FindFilterCommand(const std::string& filter);

// The row's captions from the menu bar down, without their mnemonics:
// "Filters > Brightness > Increase".
std::string MenuPath(const CommandRow& row);

// Runs the step's primitive on the document.
void RunStep(const Step& step);

// Runs the steps in order, each on the result of the one before; a step that
// throws ends the run, the steps before it keeping their result. Point steps
// in a row run as one pass over the selection with the result of running
// them one by one.
void RunSteps(const std::vector<Step>& steps);

// The step as a call: "AdjustChannels(25, 0, -25)".
std::string StepText(const Step& step);

}  // namespace quorvane
