// A German locale, whose decimal point is a comma, as the Qt front end sets it from a user's
// settings; built into a scratch folder, since the machine may have none installed.
#pragma once

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace testing_support {

struct CommaLocale {
    CommaLocale() {
        char pattern[] = "/tmp/comma-locale-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        folder = pattern;
        std::string build = "localedef -i de_DE -f ISO-8859-1 " + folder + "/de_DE >/dev/null 2>&1";
        bool built = std::system(build.c_str()) == 0;
        setenv("LOCPATH", folder.c_str(), 1);
        active = built && std::setlocale(LC_ALL, "de_DE") != nullptr;
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        if (folder.empty()) return;
        int removed = std::system(("rm -rf " + folder).c_str());
        (void)removed;
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active = false;  // false: the locale could not be built and "C" stays
    std::string folder;
};

}  // namespace testing_support
