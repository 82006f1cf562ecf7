/*
 * Every message box, error and question becomes one line through Print, which puts the prefix in
 * front, turns CR LF breaks into spaces and hands the line to the writer or to standard error.
 */
#include "platform/console_messages.h"

#include <cstdio>

namespace quorvane {

void ConsoleMessages::ShowMessage(const std::string& text) { Print(text); }

bool ConsoleMessages::Confirm(const std::string& text) {
    Print(text + " (answered No)");
    return false;
}

void ConsoleMessages::ShowError(const std::string& text) { Print(text); }

void ConsoleMessages::Print(const std::string& text) const {
    const std::string line = prefix_ + LineBreaksAs(text, " ");
    if (writeLine_)
        writeLine_(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

std::string LineBreaksAs(std::string text, const char* with) {
    const std::string replacement = with;
    // The search resumes past the inserted text, so a CR LF inside `with` is not replaced again;
    // "a\r\nb\r\nc" with " " gives "a b c". A lone CR or LF stays.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + replacement.size()))
        text.replace(at, 2, replacement);
    return text;
}

}  // namespace quorvane
