// Windows moving along a mapped file, and the platform's file views under them.
#include "shape/file_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
    // One window serves all parts, so each request starts from the view the previous one left. The
    // part at kWindowLength - 3 takes 3 bytes before that boundary and 5 after it; the empty part
    // at `size` is valid.
    for (const Part& part : parts) {
        ByteView view{};
        ASSERT_TRUE(WindowBytes(&window, part.offset, part.length, &view)) << part.offset;
        ASSERT_EQ(view.size, part.length);
        EXPECT_TRUE(std::equal(view.data, view.data + view.size, bytes.begin() + part.offset))
            << part.offset;
        // What is mapped stays bounded by the window, or the one part longer than it.
        EXPECT_LE(window.viewLength, part.length + FILE_VIEW_GRANULARITY + kWindowLength);
    }
    ByteView view{};
    // size - 4 plus 5 ends one byte past the file. An offset of size + 1 fails even for zero
    // bytes, and -1 fails although the range would end inside the file.
    EXPECT_FALSE(WindowBytes(&window, size - 4, 5, &view));
    EXPECT_FALSE(WindowBytes(&window, size + 1, 0, &view));
    EXPECT_FALSE(WindowBytes(&window, -1, 2, &view));
    CloseFileWindow(&window);
    EXPECT_EQ(window.mapping, nullptr);
}

TEST_F(FileWindowTest, WindowsOnMemoryAndOnEmptyOrMissingFiles) {
    const BYTE data[] = {1, 2, 3};
    FileWindow memory = MemoryWindow({data, 3});
    ByteView view{};
    ASSERT_TRUE(WindowBytes(&memory, 1, 2, &view));
    // The view points into the caller's array, so the array must outlive the window.
    EXPECT_EQ(view.data, data + 1);
    EXPECT_FALSE(WindowBytes(&memory, 2, 2, &view));

    FileWindow empty{};
    ASSERT_TRUE(OpenFileWindow(Write("empty", 0).c_str(), &empty));
    EXPECT_TRUE(WindowBytes(&empty, 0, 0, &view));
    EXPECT_FALSE(WindowBytes(&empty, 0, 1, &view));
    CloseFileWindow(&empty);

    FileWindow missing{};
    EXPECT_FALSE(OpenFileWindow(platform::FromUtf8(folder + "/none").c_str(), &missing));
    EXPECT_EQ(missing.mapping, nullptr);
}

TEST_F(FileWindowTest, MappingsRefuseWhatTheyCannotShow) {
    const std::u16string path = Write("file", 3 * FILE_VIEW_GRANULARITY);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingW(file, nullptr, 0x04, 0, 0, nullptr), nullptr);  // read-write
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 16, nullptr), nullptr);
    EXPECT_EQ(CreateFileMappingW(nullptr, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_TRUE(CloseHandle(file));  // the mapping outlives the file's handle

    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 100, 16), nullptr);  // off the granularity
    EXPECT_EQ(MapViewOfFile(mapping, 0x0002, 0, 0, 16), nullptr);           // for writing
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 3 * FILE_VIEW_GRANULARITY + 1), nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 1, 0, 0), nullptr);  // past the end
    // Length 0 maps from the offset to the end of the file: 3 - 1 = 2 granules, the stretch
    // compared below.
    const auto* tail = static_cast<const BYTE*>(
        MapViewOfFile(mapping, FILE_MAP_READ, 0, FILE_VIEW_GRANULARITY, 0));
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(CloseHandle(mapping));  // and the view outlives the mapping
    EXPECT_TRUE(
        std::equal(tail, tail + 2 * FILE_VIEW_GRANULARITY, bytes.begin() + FILE_VIEW_GRANULARITY));
    EXPECT_TRUE(UnmapViewOfFile(tail));
    // The address stopped being a view with the first unmap, and the vector's memory was not one
    // at all.
    EXPECT_FALSE(UnmapViewOfFile(tail));
    EXPECT_FALSE(UnmapViewOfFile(bytes.data()));
}

}  // namespace
