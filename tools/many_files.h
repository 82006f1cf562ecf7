// quorvane-batch --out-dir: the same work on many files, in one process per
// core, going on past every file that fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/progress_line.h"

namespace quorvane {

// What a file's work says, one line at a time.
using Say = std::function<void(const std::string& line)>;
// Makes `output` from `input`; true when the output was written.
using FileWork = std::function<bool(const std::string& input, const std::string& output, const Say& say)>;

// Runs `work` for every input with the output DIR/<the input's file name>,
// the inputs shared out among one process per core. Each line a file's work
// says reaches `line` as "quorvane-batch: INPUT: ..." while the progress
// line counts the files done. An input whose output would replace the input
// itself, or the output of an input before it, is not run and fails.
// Returns how many inputs failed.
int ProcessFiles(const std::string& folder, const std::vector<std::string>& inputs, const FileWork& work,
                 ProgressLine& line);

}  // namespace quorvane
