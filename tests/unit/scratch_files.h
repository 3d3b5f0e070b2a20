// A scratch folder for tests that save and read real files, and a file-size limit that makes
// writes fail as on a full disk.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/text/text_encoding.h"

namespace testing_support {

// A fresh folder under /tmp for a fixture that derives from this; MakeFolder in SetUp,
// RemoveFolder in TearDown.
class ScratchFolder {
  protected:
    void MakeFolder(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void RemoveFolder() {
        if (folder.empty()) return;
        int removed = std::system(("rm -rf " + folder).c_str());
        (void)removed;
    }

    // Points XDG_STATE_HOME at `state` until RestoreStateHome.
    void UseAsStateHome(const std::string& state) {
        const char* previous = std::getenv("XDG_STATE_HOME");
        savedStateHome = previous != nullptr ? previous : "";
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    void RestoreStateHome() const { setenv("XDG_STATE_HOME", savedStateHome.c_str(), 1); }

    std::u16string Path(const std::string& name) const {
        return platform::FromUtf8(folder + "/" + name);
    }
    void WriteBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
    // The file written, and its path for the program.
    std::u16string Write(const std::string& name, const std::string& bytes) const {
        WriteBytes(name, bytes);
        return Path(name);
    }
    std::string ReadBytes(const std::string& name) const {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The names in the folder, or in its subfolder `sub`.
    std::set<std::string> Entries(const std::string& sub = "") const {
        std::set<std::string> names;
        DIR* dir = opendir((sub.empty() ? folder : folder + "/" + sub).c_str());
        if (dir == nullptr) return names;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
        return names;
    }

    std::string folder;
    std::string savedStateHome;
};

// Limits every file this process writes to `bytes`, as a full disk would, for one scope. Holds
// for root as well; the signal a write past the limit raises is ignored so the write fails.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
    bool active = false;
};

}  // namespace testing_support
