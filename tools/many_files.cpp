/*
 * Runs one file job over many inputs in forked worker processes and gathers their results through
 * one pipe. ProcessFiles first maps each input to the folder plus its file name, and refuses an
 * input whose output repeats an earlier output or is the input itself. It then forks up to one
 * worker per core. The workers take input indices from an atomic counter in shared anonymous
 * memory and report each file as one-line records. The parent prints the message records, counts
 * written and failed files, and after waiting for every worker counts as failed any runnable input
 * that got no final record.
 */
#include "tools/many_files.h"

#include <limits.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <thread>

namespace quorvane {

namespace {

namespace fs = std::filesystem;

// A worker tells the parent about its files in records of one line, written
// whole (shorter than PIPE_BUF): a kind, the input's index, a text.
enum class Record : char { Message = 'm', Written = 'w', Failed = 'f' };
// 32 bytes are left for the kind, an index of up to 20 digits, a space and the newline, so a
// record stays within PIPE_BUF and POSIX writes it to the pipe whole, never interleaved with
// another worker's record.
constexpr std::size_t LongestText = PIPE_BUF - 32;

void Send(int pipe, Record kind, std::size_t index, std::string text) {
    // The text is truncated and its newlines turned into spaces, so a message is always a single
    // record.
    text.resize(std::min(text.size(), LongestText));
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::string record = static_cast<char>(kind) + std::to_string(index) + ' ' + text + '\n';
    std::size_t written = 0;
    while (written < record.size()) {
        const ssize_t count = ::write(pipe, record.data() + written, record.size() - written);
        if (count < 0 && errno == EINTR) continue;
        // A write that fails or returns zero drops the rest of the record.
        if (count <= 0) return;  // the parent is gone
        written += static_cast<std::size_t>(count);
    }
}

struct Files {
    const std::vector<std::string>& inputs;
    std::vector<std::string> outputs;
    // Indexed like inputs. outputs holds every input's output path, including the refused ones.
    std::vector<bool> runs;  // false for an input refused before the work
};

// Takes the next input until none is left; the index is shared with the
// other workers through `next`.
[[noreturn]] void Work(const Files& files, const FileWork& work, std::atomic<std::size_t>& next, int pipe) {
    // next++ is an atomic fetch-add on memory shared across the forked processes, so each index
    // goes to exactly one worker.
    for (std::size_t index = next++; index < files.inputs.size(); index = next++) {
        if (!files.runs[index]) continue;
        const bool written = work(files.inputs[index], files.outputs[index],
                                  [&](const std::string& line) { Send(pipe, Record::Message, index, line); });
        // The file's buffered standard output, such as statistics, is flushed before its final
        // record is sent.
        std::fflush(stdout);
        Send(pipe, written ? Record::Written : Record::Failed, index, "");
    }
    // _exit skips stdio flushing and static destructors, so the last flush is done by hand.
    std::fflush(stdout);
    ::_exit(0);
}

std::string Prefixed(const std::string& input, const std::string& text) {
    return "quorvane-batch: " + input + ": " + text;
}

}  // namespace

int ProcessFiles(const std::string& folder, const std::vector<std::string>& inputs, const FileWork& work,
                 ProgressLine& line) {
    Files files{inputs, {}, std::vector<bool>(inputs.size(), true)};
    int failed = 0;
    std::map<std::string, std::size_t> firstWith;
    for (std::size_t index = 0; index < inputs.size(); ++index) {
        // "a/x.bmp" and "b/x.bmp" both map to FOLDER/x.bmp, so the second one is refused.
        const std::string output = (fs::path(folder) / fs::path(inputs[index]).filename()).string();
        files.outputs.push_back(output);
        std::error_code error;
        // emplace keeps the first index for each output path; isFirst is false for a repeat.
        const auto [earlier, isFirst] = firstWith.emplace(output, index);
        std::string refusal;
        if (!isFirst)
            refusal = "its output " + output + " would replace that of " + inputs[earlier->second];
        else if (fs::equivalent(inputs[index], output, error))
            refusal = "its output " + output + " would replace the input";
        if (refusal.empty()) continue;
        line.Print(Prefixed(inputs[index], refusal));
        files.runs[index] = false;
        ++failed;
    }

    // Anonymous shared memory, so the counter stays one object across the forks.
    void* shared =
        ::mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int pipes[2];
    if (shared == MAP_FAILED || ::pipe(pipes) != 0) {
        line.Print("quorvane-batch: cannot start the workers: " + std::string(std::strerror(errno)));
        // Without workers, every input is reported as failed.
        return static_cast<int>(inputs.size());
    }
    // The counter is built in place in the shared memory, starting at 0.
    auto* next = new (shared) std::atomic<std::size_t>(0);
    // hardware_concurrency may return 0, so at least one worker is started.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<pid_t> workers;
    // Buffered output is flushed before forking, so no child writes the parent's unflushed text
    // again.
    std::fflush(nullptr);
    // No more workers than inputs. A failed fork stops the forking, and the workers already
    // started share the work.
    while (workers.size() < std::min(cores, inputs.size())) {
        const pid_t worker = ::fork();
        if (worker < 0) break;
        if (worker == 0) {
            ::close(pipes[0]);
            Work(files, work, *next, pipes[1]);
        }
        workers.push_back(worker);
    }
    ::close(pipes[1]);

    std::vector<bool> ended(inputs.size(), false);
    std::size_t done = 0;
    const std::size_t toDo = static_cast<std::size_t>(std::count(files.runs.begin(), files.runs.end(), true));
    std::string pending;
    char buffer[PIPE_BUF];
    for (;;) {
        line.Show("quorvane-batch: " + std::to_string(done) + " of " + std::to_string(toDo) + " files");
        // Blocks until a record arrives. It returns 0 once every worker has exited and closed its
        // write end, because the parent closed its own write end above.
        const ssize_t count = ::read(pipes[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(count));
        // Complete lines are handled; a partial record waits in pending for the next read.
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string record = pending.substr(0, end);
            pending.erase(0, end + 1);
            char* text = nullptr;
            const std::size_t index = std::strtoull(record.c_str() + 1, &text, 10);
            // A record with an index out of range or no space after the index is skipped.
            if (index >= inputs.size() || *text != ' ') continue;
            const auto kind = static_cast<Record>(record[0]);
            if (kind == Record::Message) {
                line.Print(Prefixed(inputs[index], text + 1));
            } else {
                ended[index] = true;
                ++done;
                if (kind == Record::Failed) ++failed;
            }
        }
    }
    ::close(pipes[0]);
    // Every child is reaped before the shared counter is unmapped.
    for (const pid_t worker : workers) ::waitpid(worker, nullptr, 0);
    ::munmap(shared, sizeof(std::atomic<std::size_t>));
    // A runnable input with no written or failed record counts as failed, either because no worker
    // ever ran or because its worker ended early.
    for (std::size_t index = 0; index < inputs.size(); ++index) {
        if (!files.runs[index] || ended[index]) continue;
        line.Print(Prefixed(inputs[index], workers.empty() ? "no worker could be started" : "its worker stopped"));
        ++failed;
    }
    return failed;
}

}  // namespace quorvane
