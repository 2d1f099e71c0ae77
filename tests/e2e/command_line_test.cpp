// The programs as Linux commands: --help, -h and --version answered before
// the DOS program sees its arguments, under every name they are run by,
// and the host's own lines naming the command as it was typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using harness::Program;

// The installed names, as links to the build's programs.
class CommandLine : public testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"listen", "volume", "install"})
            fs::create_symlink(harness::program_path(program), links_.at(std::string("quavox-") + program));
    }
    // The command run as the user types it: the front command with a
    // subcommand, an installed name, or the build's own.
    std::vector<std::string> command(const std::string& typed) const {
        if (typed.rfind("quavox ", 0) == 0) return {harness::program_path("quavox"), typed.substr(7)};
        if (typed.rfind("quavox-", 0) == 0) return {links_.at(typed).string()};
        return {harness::program_path(typed)};
    }
    Program run(const std::string& typed, std::vector<std::string> args,
                std::vector<std::pair<std::string, std::string>> env = {}) const {
        std::vector<std::string> line = command(typed);
        std::vector<std::string> rest(line.begin() + 1, line.end());
        rest.insert(rest.end(), args.begin(), args.end());
        env.push_back({"QUAVOX_STATE", state_.str()});
        return Program(line[0], {.args = rest, .env = env, .terminal = false});
    }
    support::TempFolder links_, state_;
};

TEST_F(CommandLine, HelpAndVersionUnderEveryName) {
    Program set = run("volume", {"12"});
    ASSERT_TRUE(set.wait_exit());
    ASSERT_EQ(set.exit_code(), 0) << set.errors();
    const std::string level = state_.read_file("level");
    ASSERT_FALSE(level.empty());

    struct Case {
        const char* typed;
        const char* option;
        const char* first_line;
    } cases[] = {
        {"quavox-volume", "--help", "Usage: quavox-volume [LEVEL]"},
        {"quavox volume", "--help", "Usage: quavox volume [LEVEL]"},
        {"volume", "-h", "Usage: volume [LEVEL]"},
        {"quavox-volume", "--version", "quavox-volume " QUAVOX_VERSION},
        {"quavox-listen", "--help", "Usage: quavox-listen [DIRECTORY]"},
        {"quavox listen", "-h", "Usage: quavox listen [DIRECTORY]"},
        {"listen", "--version", "listen " QUAVOX_VERSION},
        {"quavox-install", "--help", "Usage: quavox-install"},
        {"quavox install", "--version", "quavox install " QUAVOX_VERSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.option);
        Program p = run(c.typed, {c.option});
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.errors(), "");
        std::string out = p.output();
        EXPECT_EQ(out.substr(0, out.find('\n')), c.first_line) << out;
        EXPECT_EQ(state_.read_file("level"), level) << "the level was touched";
    }
}

// Only as the first argument: after it, the DOS program has it as typed.
TEST_F(CommandLine, HelpLaterIsTheProgramsOwnArgument) {
    Program p = run("quavox-volume", {"16", "--help"});
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.output(), "\nERROR - Invalid volume setting\n        (volume must be 0 - 15)\n");
}

TEST_F(CommandLine, ErrorLinesNameTheCommandAsTyped) {
    for (const char* typed : {"quavox-volume", "quavox volume", "volume"}) {
        SCOPED_TRACE(typed);
        Program p = run(typed, {"3"}, {{"QUAVOX_CPU", "9"}});
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 2);
        EXPECT_EQ(p.errors(), std::string(typed) + ": QUAVOX_CPU=9: expected 8088, 286 or 386\n");
    }
}

// A huge unknown subcommand is quoted as the profile quotes a value: cut.
TEST_F(CommandLine, UnknownSubcommandIsQuotedCut) {
    const std::string huge(100 * 1024, 'x');
    Program p(harness::program_path("quavox"), {.args = {huge}, .terminal = false});
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 2);
    EXPECT_EQ(p.errors(), "quavox: unknown command '" + std::string(60, 'x') + "...'; 'quavox --help' lists them\n");
}

}  // namespace
