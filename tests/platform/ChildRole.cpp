/*
 * Runs a registered function in a fresh copy of the test binary and hands its return value back as
 * the exit code. RegisterRole files a function under a name; StartRole relaunches SelfPath with a
 * gtest filter that runs only the ChildRole test, passing the name and the words through two
 * environment variables. In the child, that test finds the name, splits the words back out and
 * exits with the role's result. The child sees a role only if its own registry holds the name by
 * the time the test runs.
 */
#include "ChildRole.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "util/Platform.h"

namespace qv::test {

namespace {

constexpr char kRoleVariable[] = "QV_TEST_ROLE";
constexpr char kWordsVariable[] = "QV_TEST_ROLE_WORDS";
constexpr char kWordBreak = '\x1f';  // no path or number holds it

// A function-local static is built on first use, so registrations made during other files' static
// initialisation find the map ready whatever the order.
std::map<std::string, TRole>& Roles() {
  static std::map<std::string, TRole> roles;
  return roles;
}

}  // namespace

bool RegisterRole(const std::string& name, TRole role) {
  // A second registration under the same name replaces the first.
  Roles()[name] = std::move(role);
  return true;
}

std::unique_ptr<TProcess> StartRole(const std::string& name, const std::vector<std::string>& words,
                                    int64_t fileSizeLimit) {
  std::string joined;
  // {"a", "b c"} joins to "a", the break, then "b c"; no words and a single empty word both give
  // an empty string, which the child reads back as no words.
  for (size_t i = 0; i < words.size(); ++i)
    joined += (i > 0 ? std::string(1, kWordBreak) : std::string()) + words[i];
  TProcess::TOptions options;
  options.Environment = {std::string(kRoleVariable) + "=" + name,
                         std::string(kWordsVariable) + "=" + joined};
  options.FileSizeLimit = fileSizeLimit;
  return std::make_unique<TProcess>(
      SelfPath(), std::vector<std::string>{"--gtest_filter=ChildRole.*"}, options);
}

int RunRole(const std::string& name, const std::vector<std::string>& words, int64_t fileSizeLimit) {
  return StartRole(name, words, fileSizeLimit)->Wait().Status;
}

// In a normal run this does nothing; started by StartRole it runs the role
// and ends the process with the role's status.
TEST(ChildRole, RunsTheRoleItWasStartedFor) {
  const std::string name = platform::Environment(kRoleVariable);
  if (name.empty())
    return;
  const auto role = Roles().find(name);
  // 126 tells an unknown role apart from a role's own status and from the exec failure code 127.
  if (role == Roles().end())
    std::_Exit(126);
  std::vector<std::string> words;
  const std::string joined = platform::Environment(kWordsVariable);
  size_t start = 0;
  while (!joined.empty()) {
    // "a", break, "b" yields "a" at cut 1, then start 2 finds no break and yields "b".
    const size_t cut = joined.find(kWordBreak, start);
    words.push_back(
        joined.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos)
      break;
    start = cut + 1;
  }
  // _Exit skips gtest's end of run and atexit handlers, so the exit code is the role's result
  // rather than the test's.
  std::_Exit(role->second(words));
}

}  // namespace qv::test
