// Whole files: read in one call within the most a reader can use, and replaced atomically,
// through links, with names of any legal length, and never through what is no regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/files/atomic_file.h"
#include "platform/platform.h"
#include "tests/unit/scratch_files.h"

namespace {

class WholeFiles : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        MakeFolder("whole-files");
        // A FIFO opened for reading would wait for a writer for ever: a fault ends the test.
        alarm(20);
    }
    void TearDown() override {
        alarm(0);
        RemoveFolder();
    }

    std::string At(const std::string& name) const { return folder + "/" + name; }
    BOOL Replace(const std::string& name, const std::string& text) const {
        return ReplaceFileWhole(Path(name).c_str(), text.data(), static_cast<DWORD>(text.size()));
    }
    // The text read whole, or "(refused)".
    std::string Read(const std::string& name, DWORD mostBytes) const {
        DWORD size = 0;
        BYTE* bytes = ReadFileWhole(Path(name).c_str(), mostBytes, &size);
        if (bytes == nullptr) return "(refused)";
        std::string text(reinterpret_cast<const char*>(bytes), size);
        EXPECT_EQ(bytes[size], 0) << "a zero byte follows the text";
        std::free(bytes);
        return text;
    }
    bool IsLink(const std::string& name) const {
        struct stat info {};
        return lstat(At(name).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }
};

TEST_F(WholeFiles, ReadingTakesOnlyRegularFilesWithinTheMostTheReaderCanUse) {
    WriteBytes("ten.txt", "0123456789");
    WriteBytes("empty.txt", "");
    ASSERT_EQ(mkfifo(At("fifo.txt").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(At("folder.txt").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", At("device.txt").c_str()), 0);
    ASSERT_EQ(symlink("ten.txt", At("link.txt").c_str()), 0);
    struct Case {
        const char* name;
        DWORD mostBytes;
        std::string read;
    };
    const Case cases[] = {
        {"ten.txt", 10, "0123456789"},
        {"ten.txt", 9, "(refused)"},  // from its size, before any byte is read
        {"empty.txt", 0, ""},
        {"link.txt", 10, "0123456789"},
        {"fifo.txt", 1000, "(refused)"},  // at once, not waiting for a writer
        {"folder.txt", 1000, "(refused)"},
        {"device.txt", 1000, "(refused)"},
        {"missing.txt", 1000, "(refused)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.name, c.mostBytes), c.read);
    }
}

// Every opening for reading or writing takes the same road: a FIFO is refused at once.
TEST_F(WholeFiles, CreateFileWRefusesAFifoAtOnceForReadingAndWriting) {
    ASSERT_EQ(mkfifo(At("fifo.ndx").c_str(), 0644), 0);
    EXPECT_EQ(CreateFileW(Path("fifo.ndx").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileW(Path("fifo.ndx").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
}

TEST_F(WholeFiles, ASaveThroughALinkWritesTheFileTheLinkNames) {
    ASSERT_EQ(mkdir(At("maps").c_str(), 0755), 0);
    struct Case {
        const char* name;
        const char* link;    // saved onto
        const char* target;  // the link's text
        const char* file;    // the file that must hold the text
        bool existed;
    };
    const Case cases[] = {
        {"link beside its file", "near.txt", "near-file.txt", "near-file.txt", true},
        {"relative link into a folder", "into.txt", "maps/into-file.txt", "maps/into-file.txt",
         true},
        {"dangling link creates its file", "dangling.txt", "maps/new.txt", "maps/new.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.existed) WriteBytes(c.file, "the old text, longer than the new one");
        ASSERT_EQ(symlink(c.target, At(c.link).c_str()), 0);
        ASSERT_TRUE(Replace(c.link, "new text"));
        EXPECT_TRUE(IsLink(c.link)) << "the link stays a link";
        EXPECT_EQ(ReadBytes(c.file), "new text");
    }
    // A chain of links, the last one absolute, ends at one file.
    WriteBytes("maps/end.txt", "old");
    ASSERT_EQ(symlink((folder + "/maps/end.txt").c_str(), At("maps/second.txt").c_str()), 0);
    ASSERT_EQ(symlink("maps/second.txt", At("first.txt").c_str()), 0);
    ASSERT_TRUE(Replace("first.txt", "chained"));
    EXPECT_TRUE(IsLink("first.txt"));
    EXPECT_TRUE(IsLink("maps/second.txt"));
    EXPECT_EQ(ReadBytes("maps/end.txt"), "chained");
    // A loop of links has no file to write.
    ASSERT_EQ(symlink("loop-b.txt", At("loop-a.txt").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.txt", At("loop-b.txt").c_str()), 0);
    EXPECT_FALSE(Replace("loop-a.txt", "nowhere"));

    // No temporary file is left anywhere.
    EXPECT_EQ(Entries(),
              (std::set<std::string>{"dangling.txt", "first.txt", "into.txt", "loop-a.txt",
                                     "loop-b.txt", "maps", "near-file.txt", "near.txt"}));
}

TEST_F(WholeFiles, EveryLegalNameLengthSavesAndReplaces) {
    for (size_t length : {size_t{1}, size_t{23}, size_t{24}, size_t{25}, size_t{241}, size_t{242},
                          size_t{250}, size_t{254}, size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string name =
            length >= 4 ? std::string(length - 4, 'n') + ".txt" : std::string(length, 'n');
        ASSERT_TRUE(Replace(name, "first"));
        ASSERT_TRUE(Replace(name, "second"));
        EXPECT_EQ(ReadBytes(name), "second");
        EXPECT_EQ(Entries(), std::set<std::string>{name});
        unlink(At(name).c_str());
    }
    // A name past the limit is no name at all.
    EXPECT_FALSE(Replace(std::string(256, 'n'), "text"));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(WholeFiles, AReplacedFileKeepsItsBitsAndWhatIsNoRegularFileIsNeverReplaced) {
    constexpr uid_t kNobody = 65534;
    // Root, as CI runs, may give files away: a user's file saved by root stays the user's.
    const bool root = geteuid() == 0;
    WriteBytes("private.txt", "old");
    if (root) {
        ASSERT_EQ(chown(At("private.txt").c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(At("private.txt").c_str(), 0640), 0);
    ASSERT_TRUE(Replace("private.txt", "new"));
    struct stat info {};
    ASSERT_EQ(stat(At("private.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, root ? kNobody : geteuid());
    EXPECT_EQ(ReadBytes("private.txt"), "new");

    ASSERT_EQ(mkfifo(At("fifo.txt").c_str(), 0644), 0);
    ASSERT_EQ(symlink("fifo.txt", At("to-fifo.txt").c_str()), 0);
    EXPECT_FALSE(Replace("fifo.txt", "text"));
    EXPECT_FALSE(Replace("to-fifo.txt", "text"));
    ASSERT_EQ(lstat(At("fifo.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO is still there";
    EXPECT_EQ(Entries(), (std::set<std::string>{"fifo.txt", "private.txt", "to-fifo.txt"}));
}

// A file the user may write in a folder the user may not: the save is refused and the file
// keeps its text. Root may write any folder, so the save runs in a child that gives up root.
TEST_F(WholeFiles, AWritableFileInAFolderTheUserMayNotWriteIsRefusedAndKept) {
    constexpr uid_t kNobody = 65534;
    const bool root = geteuid() == 0;
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(At("locked").c_str(), 0755), 0);
    WriteBytes("locked/notes.txt", "the old notes");
    ASSERT_EQ(chmod(At("locked/notes.txt").c_str(), 0666), 0);
    if (root) {
        ASSERT_EQ(chown(At("locked/notes.txt").c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(At("locked").c_str(), 0555), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
        // The user may write the file itself.
        const int fd = open(At("locked/notes.txt").c_str(), O_WRONLY | O_APPEND);
        if (fd < 0) _exit(4);
        close(fd);
        _exit(Replace("locked/notes.txt", "new notes") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save was reported done; 3: could not give up "
                                         "root; 4: the file itself was not writable";
    chmod(At("locked").c_str(), 0755);
    EXPECT_EQ(ReadBytes("locked/notes.txt"), "the old notes");
}

}  // namespace
