// The command-line tool's own words: --version, the help of the tool and of
// every command in its table, and how the arguments are read.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "cli/CliArgs.h"
#include "util/Version.h"

namespace qv {
namespace {

using cli::TArgs;
using test::CliRun;
using test::RunCli;

// Stdout alone, and whether anything came on stderr.
struct Split {
  CliRun Run;
  bool Stderr = false;
};
Split RunSplit(const std::string& arguments) {
  Split split;
  split.Run = RunCli(arguments);
  split.Stderr = !split.Run.Err.empty();
  return split;
}

TEST(CliHelp, EveryCommandAnswersHelpWithItsUsage) {
  ASSERT_FALSE(cli::Commands().empty());
  for (const cli::TCommand& command : cli::Commands()) {
    const std::string name = command.Name;
    // Each way of asking, also behind arguments that would otherwise be
    // refused (a missing value, an unknown option, too many words).
    for (const std::string& ask : {name + " --help", name + " -h", "help " + name, "--help " + name,
                                   name + " a b c d e --help --frob", name + " x -h --password"}) {
      const Split got = RunSplit(ask);
      EXPECT_EQ(got.Run.Status, 0) << ask;
      EXPECT_FALSE(got.Stderr) << ask;
      EXPECT_EQ(got.Run.Out.rfind("usage: quorvane-cli " + std::string(command.Usage) + "\n", 0),
                0u)
          << ask << ":\n"
          << got.Run.Out;
      EXPECT_NE(got.Run.Out.find(command.Details), std::string::npos) << ask;
    }
  }
}

TEST(CliHelp, VersionAndAboutLine) {
  const std::string expected = std::string("quorvane-cli ") + QV_PROJECT_VERSION;
  const CliRun version = RunCli("--version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "quorvane-cli " + VersionText() + "\n");
  EXPECT_EQ(version.Out.rfind(expected, 0), 0u) << version.Out;

  const CliRun help = RunCli("--help");
  EXPECT_EQ(help.Status, 0);
  const std::string first = help.Out.substr(0, help.Out.find('\n'));
  EXPECT_EQ(first.rfind(expected, 0), 0u) << first;
  EXPECT_NE(first.find("sprite library editor"), std::string::npos) << first;
  for (const cli::TCommand& command : cli::Commands()) {
    EXPECT_NE(help.Out.find("  " + std::string(command.Usage) + "\n"), std::string::npos)
        << command.Name;
  }
}

TEST(CliHelp, RefusalsSayWhereTheHelpIs) {
  struct Case {
    const char* arguments;
    int status;
    const char* says;  // on stderr
  } cases[] = {
      {"", 2, "usage: quorvane-cli COMMAND"},
      {"frobnicate", 2, "unknown command \"frobnicate\""},
      {"help frobnicate", 2, "unknown command \"frobnicate\""},
      {"info", 2, "quorvane-cli info --help tells more"},
      {"export a b --frob 1", 2, "unknown option --frob"},
      {"import a b --start", 2, "option --start needs a value"},
      // A value is never taken for a request of help: this opens a file
      // named "missing.wil" with the password "--help" and fails on it.
      {"info missing.wil --password --help", 1, "no such file"},
      {"--version extra", 0, ""},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = RunCli(c.arguments, status);
    EXPECT_EQ(status, c.status) << c.arguments << ": " << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.arguments << ": " << out;
  }
}

TEST(CliArgs, WordsIntoPositionalsOptionsAndHelp) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    bool help;
    bool refused;
  } cases[] = {
      {{"lib", "--blank", "--to", "5", "7"},
       {"lib", "7"},
       {{"blank", ""}, {"to", "5"}},
       false,
       false},
      {{"lib", "-5", "-7"}, {"lib", "-5", "-7"}, {}, false, false},  // negative numbers
      {{"--to", "--blank"}, {}, {{"to", "--blank"}}, false, false},  // a value, not a flag
      {{"--", "--blank", "-h", "--"}, {"--blank", "-h", "--"}, {}, false, false},
      {{"lib", "-h"}, {"lib"}, {}, true, false},
      {{"--help", "--to"}, {}, {}, true, false},  // help outranks the missing value
      {{"--to"}, {}, {}, false, true},
      {{"lib", "--to"}, {}, {}, false, true},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const auto& w : c.words)
      what += w + " ";
    if (c.refused) {
      EXPECT_THROW(TArgs(c.words, {"blank"}), cli::UsageError) << what;
      continue;
    }
    const TArgs args(c.words, {"blank"});
    EXPECT_EQ(args.Positional(), c.positional) << what;
    EXPECT_EQ(args.HelpAsked(), c.help) << what;
    for (const auto& [name, value] : c.options) {
      EXPECT_EQ(args.Option(name), value) << what << name;
    }
    EXPECT_NO_THROW(args.Allow({"blank", "to"})) << what;
  }
}

// The manual page describes every command of the table, so a new command
// cannot ship undocumented.
TEST(CliHelp, ManualPageNamesEveryCommand) {
  std::ifstream file(std::string(QV_SOURCE_DIR) + "/packaging/man/quorvane-cli.1");
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  for (const cli::TCommand& command : cli::Commands()) {
    EXPECT_NE(text.str().find("\n.SS " + std::string(command.Name) + "\n"), std::string::npos)
        << command.Name << " is missing from quorvane-cli.1";
  }
}

}  // namespace
}  // namespace qv
