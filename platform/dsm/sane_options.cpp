/*
 * Translates a SANE device's scan mode and bit depth to TWAIN pixel types and back, and saves and
 * restores a fixed set of option values. Mode names are classified by lower-case substring
 * matching. PixelTypes gathers every classifiable mode into a bit mask, PixelType reads the
 * current type, and SetPixelType writes the mode first and then the depth. A device without a mode
 * option has its current type inferred from the frame parameters its driver reports. Every read
 * and write goes through the driver connection the object points to.
 */
#include "platform/dsm/sane_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/twain/twain.h"

namespace quorvane::dsm {
namespace {

// Restore writes these options in this order: source and mode before the depth, resolution and
// area values.
constexpr const char* StringOptions[] = {SANE_NAME_SCAN_SOURCE, SANE_NAME_SCAN_MODE};
constexpr const char* NumberOptions[] = {SANE_NAME_BIT_DEPTH, SANE_NAME_SCAN_RESOLUTION, SANE_NAME_SCAN_TL_X,
                                         SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X,       SANE_NAME_SCAN_BR_Y};

std::string Lower(std::string text) {
    // The cast to unsigned char keeps bytes above 127 out of the range where std::tolower is
    // undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Substring match on the lower-cased text, so "Black & White" mentions "black" and "ADF Duplex"
// mentions "adf".
bool Mentions(const std::string& text, std::initializer_list<const char*> words) {
    const std::string lower = Lower(text);
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return lower.find(word) != std::string::npos; });
}

// The pixel type a mode's name stands for, or -1.
int ModeType(const std::string& mode) {
    // The test order settles names with several words: "Color" beats gray, and "Black and gray" is
    // line art because line-art words are tested before gray.
    if (Mentions(mode, {"color", "colour", "rgb"})) return TWPT_RGB;
    if (Mentions(mode, {"lineart", "line art", "binary", "halftone", "black"})) return TWPT_BW;
    if (Mentions(mode, {"gray", "grey"})) return TWPT_GRAY;
    return -1;
}

}  // namespace

// The first mode in the device's list that classifies as `type` wins; there is no result without a
// mode option or a match.
std::optional<std::string> SaneOptions::ModeFor(int type) const {
    const std::optional<StringChoice> modes = Strings(SANE_NAME_SCAN_MODE);
    if (!modes) return std::nullopt;
    for (const std::string& mode : modes->values)
        if (ModeType(mode) == type) return mode;
    return std::nullopt;
}

PixelTypeMask SaneOptions::PixelTypes() const {
    PixelTypeMask mask = 0;
    if (const std::optional<StringChoice> modes = Strings(SANE_NAME_SCAN_MODE)) {
        for (const std::string& mode : modes->values)
            if (const int type = ModeType(mode); type >= 0) mask |= 1u << type;
    } else {
        // Without a mode option only the current type is offered.
        mask |= 1u << PixelType();
    }
    const std::optional<NumberChoice> depth = Number(SANE_NAME_BIT_DEPTH);
    // Gray with 1 listed as a depth also offers line art as 1-bit gray: modes {"Color","Gray"}
    // with depths {1,8} give RGB, gray and BW.
    if ((mask & 1u << TWPT_GRAY) != 0 && depth && std::count(depth->list.begin(), depth->list.end(), 1.0) > 0)
        mask |= 1u << TWPT_BW;
    return mask;
}

int SaneOptions::PixelType() const {
    const std::optional<StringChoice> mode = Strings(SANE_NAME_SCAN_MODE);
    const std::optional<NumberChoice> depth = Number(SANE_NAME_BIT_DEPTH);
    const int type = mode ? ModeType(mode->current) : -1;
    // A gray mode at depth 1 counts as line art.
    if (type == TWPT_GRAY && depth && depth->current == 1) return TWPT_BW;
    if (type >= 0) return type;
    SANE_Parameters parameters{};
    driver_->Parameters(parameters);
    // Every frame format except gray counts as colour.
    if (parameters.format != SANE_FRAME_GRAY) return TWPT_RGB;
    return parameters.depth == 1 ? TWPT_BW : TWPT_GRAY;
}

DriverStatus SaneOptions::SetPixelType(int type) {
    // A type that is not offered is rejected before anything changes.
    if ((PixelTypes() & 1u << type) == 0) return SANE_STATUS_INVAL;
    if (type == PixelType()) return SANE_STATUS_GOOD;
    const std::optional<std::string> own = ModeFor(type);
    // Line art without a mode of its own falls back to the gray mode and is then set as depth 1.
    const std::optional<std::string> mode = own ? own : ModeFor(TWPT_GRAY);
    if (mode) {
        if (const DriverStatus status = SetString(SANE_NAME_SCAN_MODE, *mode); status != SANE_STATUS_GOOD)
            return status;
    }
    const std::optional<NumberChoice> depth = Number(SANE_NAME_BIT_DEPTH);
    // The depth is left alone when the device has no depth option, or when line art got its own
    // mode.
    if (!depth || (type == TWPT_BW && own)) return SANE_STATUS_GOOD;
    const double wanted = type == TWPT_BW ? 1.0 : 8.0;
    // A depth the list does not hold is not forced; the mode change alone stands and counts as
    // success.
    if (std::count(depth->list.begin(), depth->list.end(), wanted) == 0) return SANE_STATUS_GOOD;
    return SetNumber(SANE_NAME_BIT_DEPTH, wanted);
}

bool SaneOptions::FromFeeder() const {
    const std::optional<StringChoice> source = Strings(SANE_NAME_SCAN_SOURCE);
    return source && Mentions(source->current, {"feeder", "adf"});
}

SaneOptions::Saved SaneOptions::Save() const {
    Saved saved;
    for (const char* name : StringOptions)
        if (const std::optional<StringChoice> choice = Strings(name)) saved.strings.emplace_back(name, choice->current);
    for (const char* name : NumberOptions)
        if (const std::optional<NumberChoice> choice = Number(name)) saved.numbers.emplace_back(name, choice->current);
    return saved;
}

void SaneOptions::Restore(const Saved& saved) {
    // Status results are not checked, so one rejected value does not stop the rest.
    for (const auto& [name, value] : saved.strings) SetString(name.c_str(), value);
    for (const auto& [name, value] : saved.numbers) SetNumber(name.c_str(), value);
}

}  // namespace quorvane::dsm
