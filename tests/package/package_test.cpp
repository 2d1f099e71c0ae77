// The Debian package, taken apart into a temporary folder (never installed on
// the machine) and used from there as a user would: the front command, a
// program, the demo in a terminal, the manual pages and the completion.
// QUAVOX_DEB names the package; `make package-check` sets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "support/host_file.h"

namespace {

namespace fs = std::filesystem;
using harness::Key;
using harness::Program;

struct Unpacked {
    fs::path root;  // holds usr/
    std::string error;
};

Unpacked unpack_once() {
    Unpacked u;
    const char* deb = std::getenv("QUAVOX_DEB");
    if (!deb || !*deb) {
        u.error = "QUAVOX_DEB does not name the package";
        return u;
    }
    std::string pattern = (fs::temp_directory_path() / "quavox-package-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        u.error = "cannot make a temporary folder";
        return u;
    }
    u.root = pattern;
    Program x("/usr/bin/dpkg-deb", {.args = {"-x", deb, u.root.string()}, .terminal = false});
    if (!x.wait_exit(60) || x.exit_code() != 0) u.error = "dpkg-deb -x failed: " + x.errors();
    return u;
}

const Unpacked& unpacked() {
    static const Unpacked u = unpack_once();
    return u;
}

// The unpacked tree goes when the tests end, whatever they found.
class RemoveUnpacked : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ec;
        if (!unpacked().root.empty()) fs::remove_all(unpacked().root, ec);
    }
};
const ::testing::Environment* const k_remove_unpacked = ::testing::AddGlobalTestEnvironment(new RemoveUnpacked);

class Package : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(unpacked().error, ""); }
    static std::string bin(const std::string& name) { return (unpacked().root / "usr/bin" / name).string(); }
    static fs::path share(const std::string& part) { return unpacked().root / "usr/share" / part; }
};

TEST_F(Package, HoldsTheCommandsAndTheDemoMaterial) {
    for (const char* name : {"quavox", "quavox-listen", "quavox-volume", "quavox-install", "qvconvert"})
        EXPECT_TRUE(fs::exists(bin(name))) << name;
    for (const char* part : {"quavox/sounds/BEEP.QV1", "quavox/distribution/DISK1/INSTALL.DAT",
                             "quavox/distribution/DISK1/LISTEN.EXE", "quavox/images/DISK1.IMG",
                             "quavox/images/DISK2.IMG", "quavox/dos/LISTEN.EXE", "quavox/dos/VOLUME.EXE",
                             "quavox/dos/INSTALL.EXE", "quavox/dos/QUAVOX.COM",
                             "doc/quavox/copyright", "doc/quavox/changelog.gz", "doc/quavox/README.md"})
        EXPECT_TRUE(fs::exists(share(part))) << part;
    // The user's DOS programs only, not the DOS tests'.
    EXPECT_FALSE(fs::exists(share("quavox/dos/TYPIST.EXE")));
    EXPECT_FALSE(fs::exists(share("quavox/test-programs")));
    // coreutils owns install; volume is a common name too.
    EXPECT_FALSE(fs::exists(bin("install")));
    EXPECT_FALSE(fs::exists(bin("volume")));
}

// The copyright file in Debian's machine-readable form, under the licence of
// the source tree, its text word for word as the tree's LICENSE has it.
TEST_F(Package, CopyrightGivesTheMitLicence) {
    std::string copyright = support::host_file_text(share("doc/quavox/copyright"));
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026-2027 the Quavox developers\nLicense: MIT\n"), std::string::npos);
    EXPECT_EQ(copyright.find("rights reserved"), std::string::npos);

    // The licence's body as the copyright format folds it: each line
    // indented by one space, an empty line as " .".
    std::string licence = support::host_file_text(QUAVOX_LICENSE_FILE);
    size_t body = licence.find("Permission is hereby granted");
    ASSERT_NE(body, std::string::npos);
    std::string folded = "\nLicense: MIT\n";
    for (size_t at = body; at < licence.size();) {
        size_t end = licence.find('\n', at);
        std::string line = licence.substr(at, end - at);
        folded += line.empty() ? " .\n" : " " + line + "\n";
        at = end + 1;
    }
    EXPECT_NE(copyright.find(folded), std::string::npos) << copyright;
}

// The package's README is for users: what to run, where things are, the
// DOS build; the developers' one (building, testing) stays in the tree.
TEST_F(Package, ReadmeIsTheUsersOne) {
    std::string readme = support::host_file_text(share("doc/quavox/README.md"));
    for (const char* part : {"## What to run", "quavox demo", "## Where things are", "/usr/share/quavox/sounds",
                             "## The DOS build", "/usr/share/quavox/dos", "output.lock"})
        EXPECT_NE(readme.find(part), std::string::npos) << part;
    EXPECT_EQ(readme.find("make check"), std::string::npos);
    EXPECT_EQ(readme.find("@QUAVOX"), std::string::npos);
    EXPECT_TRUE(fs::exists(share("quavox/dos/LISTEN.EXE")));
}

struct CommandCase {
    std::vector<std::string> args;
    int exit_code;
    std::string output_has;
};

TEST_F(Package, FrontCommandAnswers) {
    const CommandCase cases[] = {
        {{"--version"}, 0, "quavox "},
        {{"--help"}, 0, "try-install"},
        {{"--help"}, 0, "dos-demo"},
        {{"convert", "--version"}, 0, "qvconvert "},
        {{"no-such-command"}, 2, ""},
    };
    for (const CommandCase& c : cases) {
        Program p(bin("quavox"), {.args = c.args, .terminal = false});
        ASSERT_TRUE(p.wait_exit()) << c.args[0];
        EXPECT_EQ(p.exit_code(), c.exit_code) << c.args[0];
        EXPECT_NE(p.output().find(c.output_has), std::string::npos) << c.args[0] << ": " << p.output();
    }
}

// The level that the installed volume sets is the one the installed demo
// shows: both found their parts through their own location.
TEST_F(Package, VolumeSetsTheLevelThatTheDemoShows) {
    fs::path state = unpacked().root / "state";
    Program v(bin("quavox-volume"), {.args = {"12"}, .env = {{"QUAVOX_STATE", state.string()}}, .terminal = false});
    ASSERT_TRUE(v.wait_exit());
    EXPECT_EQ(v.exit_code(), 0) << v.output() << v.errors();

    Program l(bin("quavox"), {.args = {"demo"}, .env = {{"QUAVOX_STATE", state.string()}}});
    ASSERT_TRUE(l.wait_for_text("QUAVOX AUDIO FILE LISTEN UTILITY")) << l.screen_text();
    ASSERT_TRUE(l.wait_for_text("BEEP")) << l.screen_text();
    EXPECT_EQ(l.cells(11, 69, 2), "12") << l.screen_text();
    l.send(Key::esc);
    ASSERT_TRUE(l.wait_exit());
    EXPECT_EQ(l.exit_code(), 0);
    EXPECT_EQ(l.unrestored(), "");
}

// dos-demo from the installed files: without a display, one line and an end.
TEST_F(Package, DosDemoWithoutADisplaySaysSo) {
    Program p(bin("quavox"), {.args = {"dos-demo"}, .env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, .terminal = false});
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 1);
    EXPECT_NE(p.errors().find("there is no display"), std::string::npos) << p.errors();
}

// The installer starts from the installed first diskette onto an empty C:
// in a folder of its own, and says where that folder is when it ends.
TEST_F(Package, TryInstallStartsFromTheFirstDemoDiskette) {
    Program p(bin("quavox"), {.args = {"try-install"}, .env = {{"TMPDIR", unpacked().root.string()}}});
    ASSERT_TRUE(p.wait_for_text("Destination path [ C:\\QUAVOX ]:", 20)) << p.screen_text();
    p.send(Key::ctrl_c);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 1);
    EXPECT_NE(p.output().find("install ended with exit code 1"), std::string::npos) << p.output();
    bool made = false;
    for (const auto& entry : fs::directory_iterator(unpacked().root))
        if (entry.path().filename().string().rfind("quavox-try-install.", 0) == 0) made = fs::is_directory(entry.path() / "C");
    EXPECT_TRUE(made);
}

TEST_F(Package, ManualPagesRenderWithoutWarnings) {
    const char* pages[] = {"man1/quavox.1.gz", "man1/quavox-listen.1.gz", "man1/quavox-volume.1.gz",
                           "man1/quavox-install.1.gz", "man1/qvconvert.1.gz", "man5/quavox-sound.5.gz"};
    for (const char* page : pages) {
        fs::path path = share("man") / page;
        ASSERT_TRUE(fs::exists(path)) << page;
        Program m("/usr/bin/man", {.args = {"--warnings", "-l", path.string()},
                                   .env = {{"MANWIDTH", "80"}, {"MAN_KEEP_FORMATTING", ""}},
                                   .terminal = false});
        ASSERT_TRUE(m.wait_exit(30)) << page;
        EXPECT_EQ(m.exit_code(), 0) << page;
        EXPECT_EQ(m.errors(), "") << page;
        EXPECT_NE(m.output().find("NAME"), std::string::npos) << page;

        // The stricter readers: every groff warning, and mandoc's lint.
        std::string strict = "zcat '" + path.string() + "' | groff -ww -z -t -man && zcat '" + path.string() +
                             "' | mandoc -Tlint -W warning";
        Program lint("/bin/bash", {.args = {"-c", strict}, .terminal = false});
        ASSERT_TRUE(lint.wait_exit(30)) << page;
        EXPECT_EQ(lint.exit_code(), 0) << page << ": " << lint.output() << lint.errors();
        EXPECT_EQ(lint.output() + lint.errors(), "") << page;
    }
}

TEST_F(Package, CompletionOffersTheCommandsAndOptions) {
    fs::path completion = share("bash-completion/completions/quavox");
    ASSERT_TRUE(fs::exists(completion));
    std::string script = "source '" + completion.string() + "'; "
                         "COMP_WORDS=(quavox t); COMP_CWORD=1; _quavox; echo \"${COMPREPLY[*]}\"; "
                         "COMP_WORDS=(quavox convert --ra); COMP_CWORD=2; _quavox; echo \"${COMPREPLY[*]}\"";
    Program b("/bin/bash", {.args = {"--norc", "-c", script}, .terminal = false});
    ASSERT_TRUE(b.wait_exit());
    EXPECT_EQ(b.exit_code(), 0) << b.errors();
    EXPECT_EQ(b.output(), "try-install\n--rate\n");
}

}  // namespace
