// DIB_WriteFile and DIB_ReadFile: a BMP file is a 14-byte file header
// followed by the DIB exactly as it lies in its block.
#include <cstring>

#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/little_endian.h"
#include "platform/services.h"
#include "platform/twain/dib_header.h"
#include "sources/multitwain_dib.h"

namespace quorvane {
namespace {

// "scan." becomes "scan.bmp"; a name without a trailing dot is kept as typed.
std::string WithBmpAfterTrailingDot(std::string name) {
    if (!name.empty() && name.back() == '.') name += "bmp";
    return name;
}

// Nothing when no file dialog service is present or the user cancels.
std::optional<std::string> AskName(bool saving) {
    FileDialogService* dialogs = TheServices().fileDialogs;
    if (dialogs == nullptr) return std::nullopt;
    const std::optional<std::string> name = saving
                                                ? dialogs->SaveFileName({"Windows Bitmap (*.bmp)|*.bmp", "", false})
                                                : dialogs->OpenFileName({"Windows Bitmaps (*.bmp)|*.bmp", "", false});
    if (!name) return std::nullopt;
    return WithBmpAfterTrailingDot(*name);
}

// Rows are padded to whole 32-bit words: a width of 10 at 24 bits gives (240 + 31) / 32 * 4 = 32
// bytes.
std::uint64_t RowBytes(const DibHeader& header) {
    return (std::uint64_t(std::uint32_t(header.width)) * std::uint64_t(header.bitCount) + 31) / 32 * 4;
}

// Bytes of pixel rows the file will carry, or nothing when a compressed
// image does not say. Sets biSizeImage of an uncompressed information header.
std::optional<std::uint64_t> PixelBytes(std::uint8_t* data, const DibHeader& header) {
    // A negative height marks a top-down image; its rows count the same as a bottom-up image's.
    const std::uint64_t rows = header.height < 0 ? -std::int64_t{header.height} : header.height;
    // A core header has no compression or size field, so its size always comes from the rows.
    if (header.size == CoreHeaderSize) return rows * RowBytes(header);
    if (header.compression != Uncompressed) {
        if (header.sizeImage == 0) return std::nullopt;
        return header.sizeImage;
    }
    const std::uint64_t bytes = rows * RowBytes(header);
    if (bytes > UINT32_MAX) return std::nullopt;
    // Offset 20 is biSizeImage; the write goes into the locked block itself, so the image in
    // memory changes too.
    WriteLittle32(data + 20, static_cast<std::uint32_t>(bytes));
    return bytes;
}

int WriteImage(ReplacingFile& file, BlockHandle image) {
    const BlockLock lock(image);
    const std::optional<DibHeader> header = ReadDibHeader(lock.Data(), lock.Size(), DibRules::TwainLayer);
    if (!header) return DibImageNotReadable;
    std::uint64_t colours = header->colorsUsed;
    // A colorsUsed of 0 at 8 bits or fewer means a full table: 256 entries at 8 bits, 2 at 1 bit.
    if (colours == 0 && header->bitCount <= 8) colours = std::uint64_t{1} << header->bitCount;
    // A core header takes colourEntries, overriding the count worked out above.
    if (header->size == CoreHeaderSize) colours = header->colourEntries;
    const std::optional<std::uint64_t> pixelBytes = PixelBytes(lock.Data(), *header);
    if (!pixelBytes) return DibNotWritten;
    // The pixels start after the file header, the DIB's headers and four bytes per table entry.
    const std::uint64_t pixelOffset = BmpFileHeaderSize + header->ColourTableAt() + 4 * colours;
    const std::uint64_t fileSize = pixelOffset + *pixelBytes;
    // The block has to hold everything after the file header, and the total must fit the file
    // header's 32-bit size field.
    if (fileSize - BmpFileHeaderSize > lock.Size() || fileSize > UINT32_MAX) return DibImageNotReadable;
    std::uint8_t fileHeader[BmpFileHeaderSize];
    WriteBmpFileHeader(fileHeader, static_cast<std::uint32_t>(fileSize), static_cast<std::uint32_t>(pixelOffset));
    // Commit comes only after both writes succeed; an Error from a write returns DibNotWritten
    // without it.
    try {
        file.Write(fileHeader, BmpFileHeaderSize);
        file.Write(lock.Data(), static_cast<std::size_t>(fileSize - BmpFileHeaderSize));
        file.Commit();
    } catch (const Error&) {
        return DibNotWritten;
    }
    return DibWritten;
}

}  // namespace

int DIB_WriteFile(BlockHandle image, const std::string& name) {
    // An empty name opens the save dialog; cancelling returns DibDialogCancelled before any file
    // is touched.
    const std::optional<std::string> path = name.empty() ? AskName(true) : name;
    if (!path) return DibDialogCancelled;
    std::optional<ReplacingFile> file;
    try {
        // The file is made inside the try, so a failure to create it gives DibFileNotCreated; it
        // is then used outside the try.
        file.emplace(*path);
    } catch (const Error&) {
        return DibFileNotCreated;
    }
    return WriteImage(*file, image);
}

BlockHandle DIB_ReadFile(const std::string& name) {
    const std::optional<std::string> path = name.empty() ? AskName(false) : name;
    if (!path) return nullptr;
    try {
        const FileContents file(*path);
        // A file shorter than a file header, or without the "BM" mark, is not read.
        if (file.Size() < BmpFileHeaderSize || std::memcmp(file.Data(), "BM", 2) != 0) return nullptr;
        const std::uint32_t fileSize = ReadLittle32(file.Data() + 2);
        // The size in the file header decides how much is copied. Bytes past it are dropped, and a
        // size larger than the file is refused.
        if (fileSize < BmpFileHeaderSize || fileSize > file.Size()) return nullptr;
        BlockHandle image = AllocateBlock(fileSize - BmpFileHeaderSize);
        const BlockLock lock(image);
        // A block that cannot be locked is freed, so the caller gets nullptr and no block.
        if (!lock) {
            FreeBlock(image);
            return nullptr;
        }
        std::memcpy(lock.Data(), file.Data() + BmpFileHeaderSize, fileSize - BmpFileHeaderSize);
        return image;
    } catch (const Error&) {
        return nullptr;
    }
}

}  // namespace quorvane
