// The installer in the web site's bundle, from the demo diskette images in
// A: onto the empty C:, with the next image put in as the page's button
// puts it, leaves on C: the files the host build's installer leaves for the
// same answers from the folders the images were made of, changed there with
// Ctrl-F4. Both diskettes have a SOUNDS folder of other files, so a listing
// of A: kept from before a change would lose or miss files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "support/host_file.h"
#include "support/temp_folder.h"
#include "web_run.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

Files read_tree(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_directory()) continue;
        files[fs::relative(entry.path(), folder).generic_string()] = support::host_file_text(entry.path());
    }
    return files;
}

// What differs between two trees, a line per file; empty when nothing does.
std::string differences(const Files& got, const Files& want) {
    std::string out;
    for (const auto& [name, bytes] : want) {
        auto it = got.find(name);
        if (it == got.end()) out += name + ": missing\n";
        else if (it->second != bytes)
            out += name + ": " + std::to_string(it->second.size()) + " bytes, not the host's " + std::to_string(bytes.size()) +
                   (bytes.size() < 400 ? ":\n" + it->second + "\nagainst the host's\n" + bytes + "\n" : "\n");
    }
    for (const auto& [name, bytes] : got) {
        if (!want.count(name)) out += name + ": not on the host's C:\n";
    }
    return out;
}

struct Answer {
    const char* prompt;  // on the prompt's last two lines
    const char* keys;
    int changes = 0;     // diskette changes first (the page's button, the host's Ctrl-F4)
};

struct Case {
    const char* name;
    std::vector<Answer> answers;
};

// The destination, the load method, the recommended options, yes to a file
// the method needs (C: is empty), the full system, Enter at both diskettes
// after the changes asked for at each.
std::vector<Answer> answers(const char* destination, const char* method, bool create_file, int changes_at_disk1 = 0) {
    std::vector<Answer> out = {{"Destination path [ C:\\QUAVOX ]:", destination},
                               {"press any key to continue", "x"},
                               {"Please enter number [1,2,3]:", method},
                               {"Please enter number [1,2]:", "1\r"}};
    if (create_file) out.push_back({"create one? [y/n]:", "y"});
    out.insert(out.end(), {{"system? [y/n]:", "y"}, {"label DISK1", "\r", changes_at_disk1}, {"label DISK2", "\r", 1}});
    return out;
}

// What is left on C: for a way of loading the driver, and a destination;
// and after the first diskette was changed for the second and back, which
// must leave A: with the first's files again.
const Case k_cases[] = {
    {"autoexec_bat", answers("\r", "2\r", true)},
    {"batch_file_and_a_destination_of_its_own", answers("C:\\SOUND\r", "3\r", false)},
    {"first_diskette_out_and_in_again", answers("\r", "2\r", true, 2)},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The site's installer has the images and the button to change them only
// where the build made diskette images (with mtools).
class WebInstall : public webtest::NeedsWebBuild, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        webtest::NeedsWebBuild::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const fs::path list = fs::path(webtest::bundle_path("install")).parent_path() / "bundles.json";
        if (support::host_file_text(list).find("\"next_diskette\"") != std::string::npos) return;
        const std::string why = "the site's installer has no diskette images to change (mtools was missing at make web): " + list.string();
        const char* required = std::getenv("QUAVOX_REQUIRE_WEB_TESTS");
        if (required && *required) FAIL() << why;
        GTEST_SKIP() << why;
    }
};

TEST_P(WebInstall, LeavesTheHostsFiles) {
    const Case& c = GetParam();
    webtest::WebRun run{.bundle = "install", .steps = {}, .extract_to = ""};
    for (const Answer& a : c.answers) {
        run.steps.push_back(std::string("when 20000 ") + a.prompt);
        for (int i = 0; i < a.changes; ++i) run.steps.insert(run.steps.end(), {"diskette", "settle 100"});
        std::string typed;
        for (const char* k = a.keys; *k; ++k) typed += *k == '\r' ? std::string("\\r") : std::string(1, *k);
        run.steps.push_back("type " + typed);
    }
    run.steps.push_back("wait_text 20000 Installation complete.");
    // DOS's prompt under the installer's last lines: it has ended, every file closed.
    run.steps.push_back("when 20000 >");
    run.steps.push_back("files EMPTY_C");
    webtest::WebResult web = webtest::run_bundle(run);
    ASSERT_TRUE(web.finished) << web.problem;

    const std::string distribution = std::string(QUAVOX_SAMPLES_DIR) + "/distribution";
    support::TempFolder c_drive;
    harness::Program host("install", {.env = {{"QUAVOX_DRIVE_A", distribution + "/DISK1;" + distribution + "/DISK2"},
                                              {"QUAVOX_DRIVE_C", c_drive.str()},
                                              {"QUAVOX_DEFAULT_DRIVE", "A"},
                                              {"QUAVOX_DRIVER", "off"},
                                              {"QUAVOX_LPT", "1"}}});
    std::string seen;  // the screen at the last answer
    for (const Answer& a : c.answers) {
        ASSERT_TRUE(host.wait_until([&] {
            std::string text = host.screen_text();
            return text != seen && text.rfind(a.prompt) != std::string::npos &&
                   text.rfind(a.prompt) + 200 > text.find_last_not_of(" \n");
        })) << a.prompt << "\n" << host.screen_text();
        seen = host.screen_text();
        for (int i = 0; i < a.changes; ++i) host.send("\x1b[1;5S");  // Ctrl-F4
        host.send(a.keys);
    }
    ASSERT_TRUE(host.wait_exit(30)) << host.screen_text();
    Files want = read_tree(c_drive.path());
    ASSERT_FALSE(want.empty()) << "the host's installer left nothing:\n" << host.screen_text();
    const bool second_diskette = std::any_of(want.begin(), want.end(), [](const auto& f) {
        return f.first.size() > 15 && f.first.compare(f.first.size() - 15, 15, "SOUNDS/SONG.QV2") == 0;
    });
    ASSERT_TRUE(second_diskette) << "the host's installer left nothing of the second diskette:\n" << host.screen_text();
    EXPECT_EQ(differences(web.files, want), "");
}

std::string case_name(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }
INSTANTIATE_TEST_SUITE_P(Answers, WebInstall, ::testing::ValuesIn(k_cases), case_name);

}  // namespace
