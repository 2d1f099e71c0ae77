// The installer in the web site's bundle, from its diskette onto the empty
// C:, leaves on C: the files the host build's installer leaves for the same
// answers from the same diskette.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "support/temp_folder.h"
#include "web_run.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

Files read_tree(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_directory()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(entry.path(), folder).generic_string()] = bytes.str();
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
    const char* prompt;  // the end of the prompt's line
    const char* keys;
};

struct Case {
    const char* name;
    std::vector<Answer> answers;
};

// The destination, the load method, the recommended options, yes to a file
// the method needs (C: is empty), the full system, Enter at both diskettes.
std::vector<Answer> answers(const char* destination, const char* method, bool create_file) {
    std::vector<Answer> out = {{"Destination path [ C:\\QUAVOX ]:", destination},
                               {"press any key to continue", "x"},
                               {"Please enter number [1,2,3]:", method},
                               {"Please enter number [1,2]:", "1\r"}};
    if (create_file) out.push_back({"create one? [y/n]:", "y"});
    out.insert(out.end(), {{"system? [y/n]:", "y"}, {"press <ENTER> when ready", "\r"}, {"press <ENTER> when ready", "\r"}});
    return out;
}

// What is left on C: for a way of loading the driver, and a destination.
const Case k_cases[] = {
    {"autoexec_bat", answers("\r", "2\r", true)},
    {"batch_file_and_a_destination_of_its_own", answers("C:\\SOUND\r", "3\r", false)},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WebInstall : public webtest::NeedsWebBuild, public ::testing::WithParamInterface<Case> {};

TEST_P(WebInstall, LeavesTheHostsFiles) {
    const Case& c = GetParam();
    support::TempFolder bundle;
    webtest::WebRun run{.bundle = "install", .steps = {}, .extract_to = bundle.str()};
    std::string keys;
    for (const Answer& a : c.answers) {
        run.steps.push_back(std::string("when 20000 ") + a.prompt);
        std::string typed;
        for (const char* k = a.keys; *k; ++k) typed += *k == '\r' ? std::string("\\r") : std::string(1, *k);
        run.steps.push_back("type " + typed);
        keys += a.keys;
    }
    run.steps.push_back("wait_text 20000 Installation complete.");
    run.steps.push_back("settle 500");
    run.steps.push_back("files EMPTY_C");
    webtest::WebResult web = webtest::run_bundle(run);
    ASSERT_TRUE(web.finished) << web.problem;

    support::TempFolder c_drive;
    harness::Program host("install", {.env = {{"QUAVOX_DRIVE_A", bundle.at("DISKETTE").string()},
                                              {"QUAVOX_DRIVE_C", c_drive.str()},
                                              {"QUAVOX_DEFAULT_DRIVE", "A"},
                                              {"QUAVOX_DRIVER", "off"},
                                              {"QUAVOX_LPT", "1"}},
                                      .terminal = false,
                                      .input = keys});
    ASSERT_TRUE(host.wait_exit(30));
    Files want = read_tree(c_drive.path());
    ASSERT_FALSE(want.empty()) << "the host's installer left nothing:\n" << host.output();
    EXPECT_EQ(differences(web.files, want), "");
}

std::string case_name(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }
INSTANTIATE_TEST_SUITE_P(Answers, WebInstall, ::testing::ValuesIn(k_cases), case_name);

}  // namespace
