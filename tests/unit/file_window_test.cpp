// Windows moving along a file read in parts, and files cut short while they are read.
#include "shape/file_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"

namespace {

// Checks that a window moved along a mapped file shows the right bytes at each offset, and that
// the platform's mapping calls beneath it refuse bad requests. Write puts a pattern in a file and
// keeps the same pattern in `bytes`, so tests compare a view with memory; `bytes` matches the last
// file written. Each test gets a temporary folder, which TearDown removes after resetting the
// platform.
class FileWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetPlatform();
        // mkdtemp writes the final name over the six X's, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/file-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        platform::ResetPlatform();
        ASSERT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
    }
    // A file of `size` bytes, byte k holding a mix of k's bits, so that any misplaced view
    // shows.
    std::u16string Write(const std::string& name, int64_t size) {
        bytes.resize(static_cast<size_t>(size));
        for (int64_t k = 0; k < size; ++k) {
            // k is 64 bits wide, so the product does not wrap at 32 bits. Bytes 0, 1 and 2 come
            // out as 0, 187 and 119.
            bytes[static_cast<size_t>(k)] = static_cast<BYTE>((k * 2654435761u) >> 13);
        }
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before a caller opens the path. Size 0 still creates the file.
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), size);
        return platform::FromUtf8(folder + "/" + name);
    }
    std::string folder;
    std::vector<BYTE> bytes;
};

TEST_F(FileWindowTest, ShowsEveryPartOfAFileLargerThanTheWindow) {
    const int64_t size = 2 * kWindowLength + 12345;
    FileWindow window{};
    ASSERT_TRUE(OpenFileWindow(Write("big", size).c_str(), &window));
    EXPECT_EQ(window.size, size);
    struct Part {
        int64_t offset, length;
    };
    // Forward as a walk goes, across each window's end, one longer than a window, then back.
    const Part parts[] = {{0, 100},
                          {100, 8},
                          {kWindowLength - 3, 8},
                          {kWindowLength + 70000, 2 * 4096},
                          {kWindowLength / 2, kWindowLength + 9},
                          {size - 5, 5},
                          {size, 0},
                          {7, 1}};
    for (const Part& part : parts) {
        ByteView view{};
        ASSERT_TRUE(WindowBytes(&window, part.offset, part.length, &view)) << part.offset;
        ASSERT_EQ(view.size, part.length);
        EXPECT_TRUE(std::equal(view.data, view.data + view.size, bytes.begin() + part.offset))
            << part.offset;
        // What is held stays bounded by the window, or the one part longer than it.
        EXPECT_LE(window.viewLength, std::max(part.length, kWindowLength));
    }
    ByteView view{};
    EXPECT_FALSE(WindowBytes(&window, size - 4, 5, &view));
    EXPECT_FALSE(WindowBytes(&window, size + 1, 0, &view));
    EXPECT_FALSE(WindowBytes(&window, -1, 2, &view));
    CloseFileWindow(&window);
    EXPECT_EQ(window.file, nullptr);
    EXPECT_EQ(window.buffer, nullptr);
}

TEST_F(FileWindowTest, WindowsOnMemoryAndOnEmptyOrMissingFiles) {
    const BYTE data[] = {1, 2, 3};
    FileWindow memory = MemoryWindow({data, 3});
    ByteView view{};
    ASSERT_TRUE(WindowBytes(&memory, 1, 2, &view));
    EXPECT_EQ(view.data, data + 1);
    EXPECT_FALSE(WindowBytes(&memory, 2, 2, &view));

    FileWindow empty{};
    ASSERT_TRUE(OpenFileWindow(Write("empty", 0).c_str(), &empty));
    EXPECT_TRUE(WindowBytes(&empty, 0, 0, &view));
    EXPECT_FALSE(WindowBytes(&empty, 0, 1, &view));
    CloseFileWindow(&empty);

    FileWindow missing{};
    EXPECT_FALSE(OpenFileWindow(platform::FromUtf8(folder + "/none").c_str(), &missing));
    EXPECT_EQ(missing.file, nullptr);
}

// A file cut short after it was opened: what the window already holds stays as it was read,
// a part the file still holds reads as before, and a part it lost fails, whole or in part.
TEST_F(FileWindowTest, AFileCutShortReadsWhatItStillHoldsAndRefusesTheRest) {
    const int64_t size = 3 * kWindowLength;
    const std::u16string path = Write("cut", size);
    FileWindow window{};
    ASSERT_TRUE(OpenFileWindow(path.c_str(), &window));
    ByteView view{};
    ASSERT_TRUE(WindowBytes(&window, 0, 100, &view));
    const int64_t held = kWindowLength + kWindowLength / 2 + 5;
    ASSERT_EQ(truncate(platform::ToUtf8(path).c_str(), held), 0);

    struct Part {
        int64_t offset, length;
        bool read;
    };
    const Part parts[] = {{50, 100, true},                // in the window
                          {held - 20, 20, true},          // the cut file's last bytes
                          {held - 20, 21, false},         // one byte past them
                          {2 * kWindowLength, 8, false},  // wholly past them
                          {kWindowLength, 4096, true},    // before them again
                          {size - 8, 8, false},           // the end the file had
                          {size, 0, true}};               // nothing to read
    for (const Part& part : parts) {
        SCOPED_TRACE(part.offset);
        ASSERT_EQ(WindowBytes(&window, part.offset, part.length, &view) != FALSE, part.read);
        if (part.read) {
            ASSERT_EQ(view.size, part.length);
            EXPECT_TRUE(std::equal(view.data, view.data + view.size, bytes.begin() + part.offset));
        }
    }
    CloseFileWindow(&window);
}

}  // namespace
