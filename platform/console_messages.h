// Message boxes as lines on standard error, for programs without windows and
// for any program until it installs its own message service.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/services.h"

namespace quorvane {

// Each box is one line that starts with the prefix; the text's CR LF line
// breaks become spaces. A question is answered No, and says so. The lines
// go to standard error, or to `writeLine` when one is given.
class ConsoleMessages final : public MessageService {
public:
    using LineWriter = std::function<void(const std::string& line)>;
    explicit ConsoleMessages(std::string prefix = "", LineWriter writeLine = nullptr)
        : prefix_(std::move(prefix)), writeLine_(std::move(writeLine)) {}

    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void Beep() override {}

private:
    void Print(const std::string& text) const;

    std::string prefix_;
    LineWriter writeLine_;
};

// The text with each CR LF line break replaced by `with`.
std::string LineBreaksAs(std::string text, const char* with);

}  // namespace quorvane
