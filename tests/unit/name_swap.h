// Another program renaming a file over the one being read, at the moment a test chooses: right
// after the next open of a name returns, another file is renamed onto that name. Every open of
// the test program, its libraries' (libtiff's) among them, passes through name_swap.cpp.
#pragma once

#include <string>

namespace testing_support {

// Once the next open of `path` has returned, `replacement` is renamed onto `path`.
void SwapAfterNextOpen(const std::string& path, const std::string& replacement);

// How many times the name of the last SwapAfterNextOpen was opened since that call.
int OpensOfSwappedName();

}  // namespace testing_support
