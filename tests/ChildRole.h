#pragma once

// Work a test runs in a process of its own, so that it can end at a chosen
// instant (a death at a step of a save, a kill at a random moment) while
// the test looks at what it left. The test program is started again for
// that work alone: it finds the role's name and words in its environment
// and runs the role instead of the tests. (fork() would do on POSIX, but
// Windows has none; one way serves both.)

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestPlatform.h"

namespace qv::test {

// A role returns the exit status of its process, or ends the process itself.
using TRole = std::function<int(const std::vector<std::string>& words)>;

// Makes a role known; returns true, so that a file can register its roles
// while it is initialised: `const bool kRegistered = RegisterRole(...)`.
bool RegisterRole(const std::string& name, TRole role);

// Starts the role in a new process (its output is dropped), with a
// file-size limit where asked (see CanLimitFileSize).
std::unique_ptr<TProcess> StartRole(const std::string& name, const std::vector<std::string>& words,
                                    int64_t fileSizeLimit = 0);
// Runs the role to its end; its exit status (-1 when it did not exit).
int RunRole(const std::string& name, const std::vector<std::string>& words,
            int64_t fileSizeLimit = 0);

}  // namespace qv::test
