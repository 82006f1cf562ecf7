// The options of an open SANE device that a scan window offers, found by
// their standard names: source, mode and depth (as a TWAIN pixel type),
// resolution and the scan area. Each option is read and set through SANE's
// own constraints in the helper; an option the device lacks or has inactive
// is absent, and so is every option once the helper is gone.
#pragma once

#include <sane/saneopts.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dsm/driver_connection.h"

namespace quorvane::dsm {

// TWAIN pixel types as bits of a mask: 1 << TWPT_BW, 1 << TWPT_GRAY, 1 << TWPT_RGB.
using PixelTypeMask = unsigned;

class SaneOptions {
public:
    explicit SaneOptions(DriverConnection& driver) : driver_(&driver) {}

    std::optional<StringChoice> Strings(const char* name) const { return driver_->Strings(name); }
    std::optional<NumberChoice> Number(const char* name) const { return driver_->Number(name); }
    DriverStatus SetString(const char* name, const std::string& value) { return driver_->SetString(name, value); }
    DriverStatus SetNumber(const char* name, double value) { return driver_->SetNumber(name, value); }
    // Why the options cannot be reached, or SANE_STATUS_GOOD.
    DriverStatus Fault() const { return driver_->Fault(); }

    // The pixel types the device can deliver, the current one, and choosing
    // one (mode and depth together: line art is a line-art mode or 1-bit gray).
    PixelTypeMask PixelTypes() const;
    int PixelType() const;
    DriverStatus SetPixelType(int type);

    // Whether the current source is a document feeder.
    bool FromFeeder() const;

    // The values of every option a scan window offers, to give a device
    // opened again the settings it had.
    struct Saved {
        std::vector<std::pair<std::string, std::string>> strings;
        std::vector<std::pair<std::string, double>> numbers;
    };
    Saved Save() const;
    void Restore(const Saved& saved);

private:
    std::optional<std::string> ModeFor(int type) const;

    DriverConnection* driver_;
};

}  // namespace quorvane::dsm
