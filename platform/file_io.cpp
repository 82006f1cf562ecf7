#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <thread>

#include "platform/error.h"

namespace quorvane {

std::string SystemErrorText(int error) { return std::strerror(error); }

namespace {

[[noreturn]] void ThrowFileError(const char* what, const std::string& path, const std::string& reason) {
    throw Error(std::string(what) + " \"" + path + "\". " + reason);
}

[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int error) {
    ThrowFileError(what, path, SystemErrorText(error));
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The folder part of a path, with its final "/"; empty for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path with every symbolic link of its last part followed; a link to a
// file that does not exist yet gives that file's path.
std::string FollowLinks(const std::string& path) {
    constexpr int MaximumLinks = 40;  // as the kernel allows in one path
    std::string current = path;
    for (int hop = 0; hop < MaximumLinks; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::array<char, PATH_MAX> target{};
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) == target.size()) return current;
        const std::string next(target.data(), static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : FolderOf(current) + next;
    }
    ThrowFileError("Cannot write file", path, ELOOP);
}

// A new empty file beside `target`, and its descriptor; -1 with errno set
// when the folder takes none.
int CreateTemporary(const std::string& target, std::string& temporaryPath) {
    std::string pattern = FolderOf(target) + ".quorvane-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) temporaryPath = pattern;
    return fd;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// False with errno set when the write fails.
bool WriteAllAt(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t written = pwrite(fd, bytes, size, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        bytes += written;
        offset += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Gives the new file `fd` the owner, group and mode of the existing one;
// false when the system does not let this user do so.
bool TakesOver(int fd, const struct stat& existing) {
    struct stat made {};
    if (fstat(fd, &made) != 0) return false;
    if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
        fchown(fd, existing.st_uid, existing.st_gid) != 0)
        return false;
    // The system may drop a set-group-ID bit quietly: look at what was kept.
    return fchmod(fd, existing.st_mode & 07777) == 0 && fstat(fd, &made) == 0 &&
           (made.st_mode & 07777) == (existing.st_mode & 07777);
}

// Flushes the folder that holds `path`, so that a rename in it survives a
// power loss. The rename is done by then; a folder that cannot be flushed
// changes nothing about that.
void FlushFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const Descriptor fd(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) fsync(fd.Get());
}

// Moves `count` pieces of `size` bytes, piece i at first + i * step, with
// `move` (a readv- or writev-like call over the pieces from the given one on
// that returns how many bytes it moved, at least one, or throws), in batches
// the system takes.
template <typename Move>
void MoveStrided(std::uint8_t* first, std::ptrdiff_t step, std::size_t size, std::size_t count, const Move& move) {
    if (size == 0) return;
    constexpr std::size_t Batch = IOV_MAX < 1024 ? IOV_MAX : 1024;
    std::vector<iovec> pieces;
    pieces.reserve(std::min(count, Batch));
    std::size_t done = 0;
    while (done < count) {
        pieces.clear();
        const std::size_t batch = std::min(count - done, Batch);
        for (std::size_t i = 0; i < batch; ++i)
            pieces.push_back({first + static_cast<std::ptrdiff_t>(done + i) * step, size});
        std::size_t index = 0;
        while (index < pieces.size()) {
            std::size_t left = move(&pieces[index], static_cast<int>(pieces.size() - index));
            while (index < pieces.size() && left >= pieces[index].iov_len) left -= pieces[index++].iov_len;
            if (index < pieces.size()) {
                pieces[index].iov_base = static_cast<std::uint8_t*>(pieces[index].iov_base) + left;
                pieces[index].iov_len -= left;
            }
        }
        done += batch;
    }
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path), fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) ThrowFileError("Cannot open file", path, errno);
    struct stat info {};
    const int error = fstat(fd_, &info) != 0   ? errno
                      : !S_ISREG(info.st_mode) ? (S_ISDIR(info.st_mode) ? EISDIR : EINVAL)
                                               : 0;
    if (error != 0) {
        close(fd_);
        ThrowFileError("Cannot open file", path, error);
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
}

InputFile::~InputFile() { close(fd_); }

// A large read goes in parts at once, one thread each: copying from the page
// cache and clearing the fresh pages it lands in is what such a read costs,
// and every core takes a share.
void InputFile::ReadStrided(std::uint64_t offset, std::uint8_t* first, std::ptrdiff_t step, std::size_t size,
                            std::size_t count) const {
    constexpr std::size_t SmallestPart = std::size_t{8} << 20;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t parts = std::min({cores, count, size * count / SmallestPart});
    if (parts < 2) {
        ReadPart(offset, first, step, size, count);
        return;
    }
    std::vector<std::exception_ptr> problems(parts);
    std::vector<std::thread> others;
    const auto read = [&](std::size_t part) {
        const std::size_t begin = count * part / parts;
        const std::size_t end = count * (part + 1) / parts;
        try {
            ReadPart(offset + begin * size, first + static_cast<std::ptrdiff_t>(begin) * step, step, size, end - begin);
        } catch (...) {
            problems[part] = std::current_exception();
        }
    };
    for (std::size_t part = 1; part < parts; ++part) others.emplace_back(read, part);
    read(0);
    for (std::thread& other : others) other.join();
    for (const std::exception_ptr& problem : problems)
        if (problem) std::rethrow_exception(problem);
}

void InputFile::ReadPart(std::uint64_t offset, std::uint8_t* first, std::ptrdiff_t step, std::size_t size,
                         std::size_t count) const {
    MoveStrided(first, step, size, count, [&](const iovec* pieces, int number) {
        for (;;) {
            const ssize_t got = preadv(fd_, pieces, number, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) ThrowFileError("Cannot read file", path_, errno);
            if (got == 0) ThrowFileError("Cannot read file", path_, "It became shorter while it was read.");
            offset += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
    });
}

FileContents::FileContents(const InputFile& file) : bytes_(file.Size()), size_(file.Size()) {
    file.Read(0, bytes_.Data(), size_);
}

Bitmap DecodeFile(const std::string& path, Bitmap (*decode)(const std::uint8_t* data, std::size_t size)) {
    const FileContents file(path);
    try {
        return decode(file.Data(), file.Size());
    } catch (const Error& error) {
        ThrowFileError("Cannot read file", path, error.what());
    }
}

ReplacingFile::ReplacingFile(const std::string& path) : path_(path), target_(FollowLinks(path)) {
    struct stat existing {};
    if (stat(target_.c_str(), &existing) != 0) {
        if (errno != ENOENT) ThrowFileError("Cannot create file", path_, errno);
        fd_ = CreateTemporary(target_, temporaryPath_);
        if (fd_ < 0) ThrowFileError("Cannot create file", path_, errno);
        fchmod(fd_, NewFileMode());
        return;
    }
    if (!S_ISREG(existing.st_mode)) ThrowFileError("Cannot write file", path_, "It is not a regular file.");
    // Opening it for writing asks the system whether this user may change it,
    // and truncates nothing.
    fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) ThrowFileError("Cannot write file", path_, errno);
    if (existing.st_nlink > 1) return;
    const int target = fd_;
    fd_ = CreateTemporary(target_, temporaryPath_);
    if (fd_ >= 0 && TakesOver(fd_, existing)) {
        close(target);
        return;
    }
    if (fd_ >= 0) {
        close(fd_);
        unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
    fd_ = target;
}

ReplacingFile::~ReplacingFile() {
    if (fd_ < 0) return;
    close(fd_);
    if (!InPlace()) unlink(temporaryPath_.c_str());
}

void ReplacingFile::Fail() const { ThrowFileError("Cannot write file", path_, errno); }

// The disk starts on what is written while the rest is still being made, so
// the flush before the rename has little left to wait for.
void ReplacingFile::Written(std::size_t size) {
    constexpr std::uint64_t WritebackStep = std::uint64_t{8} << 20;
    written_ += size;
    if (written_ - writebackStart_ < WritebackStep) return;
    sync_file_range(fd_, static_cast<off_t>(writebackStart_), static_cast<off_t>(written_ - writebackStart_),
                    SYNC_FILE_RANGE_WRITE);
    writebackStart_ = written_;
}

void ReplacingFile::WriteStrided(const std::uint8_t* first, std::ptrdiff_t step, std::size_t size, std::size_t count) {
    if (InPlace()) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* piece = first + static_cast<std::ptrdiff_t>(i) * step;
            content_.insert(content_.end(), piece, piece + size);
        }
        return;
    }
    MoveStrided(const_cast<std::uint8_t*>(first), step, size, count, [&](const iovec* pieces, int number) {
        for (;;) {
            const ssize_t written = writev(fd_, pieces, number);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                if (written == 0) errno = ENOSPC;
                Fail();
            }
            Written(static_cast<std::size_t>(written));
            return static_cast<std::size_t>(written);
        }
    });
}

void ReplacingFile::Commit() {
    if (InPlace())
        CommitInPlace();
    else
        CommitByRename();
}

// The space is reserved first, so a full disk refuses the save before the
// old content is touched.
void ReplacingFile::CommitInPlace() {
    const auto size = static_cast<off_t>(content_.size());
    if (size > 0 && fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        Fail();
    if (!WriteAllAt(fd_, content_.data(), content_.size(), 0) || ftruncate(fd_, size) != 0 || fsync(fd_) != 0) Fail();
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail();
}

void ReplacingFile::CommitByRename() {
    const int fd = fd_;
    fd_ = -1;
    const bool flushed = fsync(fd) == 0;
    const int flushError = errno;
    if (close(fd) != 0 || !flushed) {
        const int error = flushed ? errno : flushError;
        unlink(temporaryPath_.c_str());
        ThrowFileError("Cannot write file", path_, error);
    }
    if (rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        unlink(temporaryPath_.c_str());
        ThrowFileError("Cannot create file", path_, error);
    }
    FlushFolderOf(target_);
}

}  // namespace quorvane
