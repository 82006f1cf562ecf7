#include "platform/file_io.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bmp.h"
#include "platform/error.h"
#include "platform/jpeg.h"
#include "support/temp_files.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

struct stat Status(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) info = {};
    return info;
}

// The names in a folder that a save left behind besides the files.
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".quorvane-", 0) == 0) names.push_back(name);
    }
    return names;
}

Bitmap Picture(std::uint8_t shade) {
    Bitmap image(7, 5);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, RGB(shade, x * 30, y * 40));
    return image;
}

// Saves as the editor does, by the name's extension.
void Save(const Bitmap& image, const std::string& path) {
    if (path.ends_with(".jpg"))
        WriteJpegFile(image, path);
    else
        WriteBmpFile(image, path);
}

// What saving the picture to a fresh file writes.
Bytes SavedBytes(const Bitmap& image, const std::string& extension) {
    const TempFolder folder;
    Save(image, folder / ("fresh" + extension));
    return ReadBytes(folder / ("fresh" + extension));
}

// ---- Reading -------------------------------------------------------------------

TEST(FileContents, ReadsTheWholeFileOrSaysWhyNot) {
    const TempFolder folder;
    Bytes large(3 << 20);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    WriteBytes(folder / "large", large);
    const FileContents contents(folder / "large");
    EXPECT_EQ(Bytes(contents.Data(), contents.Data() + contents.Size()), large);

    WriteBytes(folder / "empty", {});
    EXPECT_EQ(FileContents(folder / "empty").Size(), 0u);

    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {folder / "missing", "Cannot open file \"" + (folder / "missing") + "\". No such file or directory"},
        {folder.Path().string(), "Cannot open file \"" + folder.Path().string() + "\". Is a directory"},
    };
    for (const Case& test : cases) {
        try {
            const FileContents refused(test.path);
            ADD_FAILURE() << "read " << test.path;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), test.message);
        }
    }
}

// A file cut short while it is being read (a file on a USB stick pulled, one
// that another program rewrites) is an Error every time, never a signal. The
// reads run in a child process, so that a signal shows as its way of ending.
// Pictures small enough to be read in one go and large enough to be read in
// parts at once.
class FileThatShrinks : public ::testing::TestWithParam<int> {};

TEST_P(FileThatShrinks, AFileThatShrinksWhileReadIsAnError) {
    const TempFolder folder;
    const std::string path = folder / "changing.bmp";
    Bitmap image(GetParam(), 1000);
    image.Fill(RGB(10, 20, 30));
    WriteBmpFile(image, path);
    const Bytes whole = ReadBytes(path);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<bool> reading{true};
        std::thread shrinker([&] {
            const int fd = open(path.c_str(), O_WRONLY);
            while (reading) {
                ftruncate(fd, 100);
                pwrite(fd, whole.data(), whole.size(), 0);
            }
            close(fd);
        });
        int errors = 0;
        for (int read = 0; read < 300; ++read) {
            try {
                ReadBmpFile(path);
            } catch (const Error& error) {
                if (std::string(error.what()).rfind("Cannot read file \"" + path + "\". ", 0) != 0) _exit(2);
                ++errors;
            }
        }
        reading = false;
        shrinker.join();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "reading ended with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an error did not say it could not read the file";
}

INSTANTIATE_TEST_SUITE_P(FileContents, FileThatShrinks, ::testing::Values(1500, 6000));

// ---- Saving --------------------------------------------------------------------

// Saving changes a file's content and nothing else about it.
TEST(Saving, KeepsWhatTheFileIs) {
    const Bitmap picture = Picture(200);
    const bool root = geteuid() == 0;
    const passwd* nobody = getpwnam("nobody");
    struct Case {
        const char* name;
        const char* extension;
        // Prepares the folder; returns the path saved to and the file that
        // must hold the new content.
        std::function<std::pair<std::string, std::string>(const TempFolder&)> prepare;
        std::function<void(const TempFolder&)> check;
    };
    const std::string longName = std::string(246, 'n') + ".bmp";  // 250 bytes: temporary names must be shorter
    const Case cases[] = {
        {"a link's target receives the picture", ".bmp",
         [&](const TempFolder& folder) {
             Save(Picture(1), folder / "real.bmp");
             fs::create_symlink("real.bmp", folder / "link.bmp");
             return std::pair{folder / "link.bmp", folder / "real.bmp"};
         },
         [](const TempFolder& folder) { EXPECT_TRUE(fs::is_symlink(folder / "link.bmp")); }},
        {"a chain of links into another folder", ".bmp",
         [&](const TempFolder& folder) {
             fs::create_directory(folder / "photos");
             Save(Picture(1), folder / "photos/real.bmp");
             fs::create_symlink(folder / "photos/real.bmp", folder / "first.bmp");
             fs::create_symlink("first.bmp", folder / "second.bmp");
             return std::pair{folder / "second.bmp", folder / "photos/real.bmp"};
         },
         [](const TempFolder& folder) {
             EXPECT_TRUE(fs::is_symlink(folder / "first.bmp"));
             EXPECT_TRUE(fs::is_symlink(folder / "second.bmp"));
             EXPECT_TRUE(Leftovers(folder.Path() / "photos").empty());
         }},
        {"a link to a file not there yet creates it", ".bmp",
         [&](const TempFolder& folder) {
             fs::create_symlink("new.bmp", folder / "link.bmp");
             return std::pair{folder / "link.bmp", folder / "new.bmp"};
         },
         [](const TempFolder& folder) { EXPECT_TRUE(fs::is_symlink(folder / "link.bmp")); }},
        {"hard links all see the picture", ".jpg",
         [&](const TempFolder& folder) {
             Save(Picture(1), folder / "one.jpg");
             fs::create_hard_link(folder / "one.jpg", folder / "two.jpg");
             return std::pair{folder / "one.jpg", folder / "two.jpg"};
         },
         [](const TempFolder& folder) {
             EXPECT_EQ(Status(folder / "one.jpg").st_ino, Status(folder / "two.jpg").st_ino);
             EXPECT_EQ(Status(folder / "one.jpg").st_nlink, 2u);
         }},
        {"mode, owner and group stay", ".bmp",
         [&](const TempFolder& folder) {
             Save(Picture(1), folder / "kept.bmp");
             chmod((folder / "kept.bmp").c_str(), 0640);
             if (root && nobody != nullptr) chown((folder / "kept.bmp").c_str(), nobody->pw_uid, nobody->pw_gid);
             return std::pair{folder / "kept.bmp", folder / "kept.bmp"};
         },
         [&](const TempFolder& folder) {
             const struct stat info = Status(folder / "kept.bmp");
             EXPECT_EQ(info.st_mode & 07777, 0640u);
             if (root && nobody != nullptr) {
                 EXPECT_EQ(info.st_uid, nobody->pw_uid);
                 EXPECT_EQ(info.st_gid, nobody->pw_gid);
             }
         }},
        {"a new file with a 250-byte name", ".bmp",
         [&](const TempFolder& folder) {
             return std::pair{folder / longName, folder / longName};
         },
         [](const TempFolder&) {}},
        {"an existing file with a 250-byte name", ".bmp",
         [&](const TempFolder& folder) {
             Save(Picture(1), folder / longName);
             return std::pair{folder / longName, folder / longName};
         },
         [](const TempFolder&) {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TempFolder folder;
        const auto [saved, receiver] = test.prepare(folder);
        try {
            Save(picture, saved);
        } catch (const Error& error) {
            ADD_FAILURE() << error.what();
        }
        EXPECT_EQ(ReadBytes(receiver), SavedBytes(picture, test.extension));
        test.check(folder);
        EXPECT_TRUE(Leftovers(folder.Path()).empty());
    }
}

// Someone who may save: "nobody" when the tests run as root (root may write
// any file, whatever its permission bits say), else the user running them.
struct Saver {
    uid_t uid = geteuid();
    gid_t gid = getegid();
    bool dropsRoot = false;
};

Saver TheSaver() {
    Saver saver;
    if (geteuid() != 0) return saver;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return saver;
    return {nobody->pw_uid, nobody->pw_gid, true};
}

// Saves the picture to `path` as `saver` in a child process: "saved", or the
// text of the error.
std::string SaveAs(const Saver& saver, const Bitmap& picture, const std::string& path) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        if (saver.dropsRoot && (setgroups(0, nullptr) != 0 || setgid(saver.gid) != 0 || setuid(saver.uid) != 0))
            _exit(2);
        std::string outcome = "saved";
        try {
            Save(picture, path);
        } catch (const Error& error) {
            outcome = error.what();
        }
        write(pipeEnds[1], outcome.data(), outcome.size());
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) outcome.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? outcome : "the child could not become the saver";
}

struct RightsCase {
    const char* name;
    bool anotherOwner;     // the file belongs to root, not to the saver
    mode_t fileMode;       // 0: no file there before
    mode_t folderMode;     // of the saver's folder
    std::string expected;  // "saved", or the error with % for the path
};

// Saves over a file prepared as the case says, as the saver: the outcome is
// the expected one, a refused file is left as it was, a saved one keeps its
// owner, group and mode.
void ExpectSavedAsTheRightsSay(const Saver& saver, const RightsCase& test) {
    SCOPED_TRACE(test.name);
    const Bitmap picture = Picture(90);
    const Bytes old = SavedBytes(Picture(1), ".bmp");
    const TempFolder folder;
    const std::string path = folder / "photo.bmp";
    std::string expected = test.expected;
    if (const std::size_t at = expected.find('%'); at != std::string::npos) expected.replace(at, 1, path);
    struct stat before {};
    if (test.fileMode != 0) {
        WriteBytes(path, old);
        chmod(path.c_str(), test.fileMode);
        if (!test.anotherOwner) chown(path.c_str(), saver.uid, saver.gid);
        before = Status(path);
    }
    chown(folder.Path().c_str(), saver.uid, saver.gid);
    chmod(folder.Path().c_str(), test.folderMode);

    EXPECT_EQ(SaveAs(saver, picture, path), expected);
    if (test.fileMode == 0) {
        EXPECT_FALSE(fs::exists(path));
        return;
    }
    const struct stat after = Status(path);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ReadBytes(path), expected == "saved" ? SavedBytes(picture, ".bmp") : old);
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
}

// What the user may not write is refused and left alone; what the user may
// write is saved, also where no new file can be made beside it.
TEST(Saving, FollowsWhatTheUserMayWrite) {
    const Saver saver = TheSaver();
    if (geteuid() == 0 && !saver.dropsRoot) GTEST_SKIP() << "running as root, and there is no user nobody to save as";
    const RightsCase cases[] = {
        {"a read-only file", false, 0444, 0755, "Cannot write file \"%\". Permission denied"},
        {"a writable file in a read-only folder", false, 0644, 0555, "saved"},
        {"a new file in a read-only folder", false, 0, 0555, "Cannot create file \"%\". Permission denied"},
    };
    for (const RightsCase& test : cases) ExpectSavedAsTheRightsSay(saver, test);
}

// A file of someone else's in the user's folder is refused, or saved in
// place when the user may write it: it stays theirs.
TEST(Saving, SomeoneElsesFileStaysTheirs) {
    const Saver saver = TheSaver();
    if (!saver.dropsRoot) GTEST_SKIP() << "only root can make a file of someone else's (and save as nobody)";
    const RightsCase cases[] = {
        {"someone else's file", true, 0644, 0755, "Cannot write file \"%\". Permission denied"},
        {"someone else's file that all may write", true, 0666, 0755, "saved"},
    };
    for (const RightsCase& test : cases) ExpectSavedAsTheRightsSay(saver, test);
}

}  // namespace
}  // namespace quorvane
