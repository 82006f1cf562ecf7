// Whole-file reading, and saving that never destroys or alters the file it
// replaces beyond its content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/pixel_storage.h"

namespace quorvane {

// A file open for reading with read(): a file that shrinks or fails while
// it is read is an Error like any other, never a signal. Throws Error
// "Cannot open file "PATH". REASON" when it cannot be opened and "Cannot read
// file "PATH". REASON" when reading it fails.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& Path() const { return path_; }
    // The size when it was opened.
    std::uint64_t Size() const { return size_; }

    // Reads `count` pieces of `size` bytes from byte `offset` of the file on,
    // piece i landing at first + i * step (step may be negative): the rows of
    // a picture in either order, straight into their place.
    void ReadStrided(std::uint64_t offset, std::uint8_t* first, std::ptrdiff_t step, std::size_t size,
                     std::size_t count) const;
    void Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) const {
        ReadStrided(offset, data, 0, size, 1);
    }

private:
    void ReadPart(std::uint64_t offset, std::uint8_t* first, std::ptrdiff_t step, std::size_t size,
                  std::size_t count) const;

    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// A file's bytes, read whole into memory through InputFile, with its errors.
class FileContents {
public:
    explicit FileContents(const std::string& path) : FileContents(InputFile(path)) {}
    explicit FileContents(const InputFile& file);

    const std::uint8_t* Data() const { return bytes_.Data(); }
    std::size_t Size() const { return size_; }

private:
    PixelStorage bytes_;  // large files land in huge pages
    std::size_t size_ = 0;
};

// Reads the whole file and decodes it. An Error of the decoder is given again
// naming the file: "Cannot read file "PATH". REASON".
Bitmap DecodeFile(const std::string& path, Bitmap (*decode)(const std::uint8_t* data, std::size_t size));

// Writes a file's new content and puts it in place only on Commit(), so a
// failed save leaves the old file as it was; without Commit() nothing changes.
//
// A symbolic link is followed: its target receives the content. An existing
// file the user may not write is refused at once ("Cannot write file"). The
// saved file keeps its owner, group, mode and hard links:
// * when a new file beside it can be given all of them and the file has no
//   other name, the content goes to a temporary file in the same folder that
//   is flushed to disk and renamed over it, and the folder is flushed after;
// * otherwise (hard links, someone else's file, a folder the user may not
//   write) the whole content is kept in memory and written over the file in
//   place on Commit(), after its space is reserved, so only a disk error can
//   interrupt the write.
// A new file is created through a temporary file as well, with the mode the
// umask allows. Temporary names are short, so they fit beside any legal name.
// Throws Error "Cannot create file "PATH". REASON" and "Cannot write file
// "PATH". REASON".
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Writes `count` pieces of `size` bytes, piece i starting at first + i * step
    // (step may be negative): the rows of a picture in either order.
    void WriteStrided(const std::uint8_t* first, std::ptrdiff_t step, std::size_t size, std::size_t count);
    void Write(const void* data, std::size_t size) { WriteStrided(static_cast<const std::uint8_t*>(data), 0, size, 1); }
    void Commit();

    // Throws the "Cannot write" error with the current errno.
    [[noreturn]] void Fail() const;

private:
    bool InPlace() const { return temporaryPath_.empty(); }
    void Written(std::size_t size);
    void CommitInPlace();
    void CommitByRename();

    std::string path_;                   // as given, for messages
    std::string target_;                 // with symbolic links followed
    std::string temporaryPath_;          // empty when the file is written in place
    int fd_ = -1;                        // the temporary file, or the target written in place
    std::uint64_t written_ = 0;          // bytes written to the temporary file
    std::uint64_t writebackStart_ = 0;   // where the part not yet sent to the disk starts
    std::vector<std::uint8_t> content_;  // what goes in place
};

// The text of errno for messages.
std::string SystemErrorText(int error);

}  // namespace quorvane
