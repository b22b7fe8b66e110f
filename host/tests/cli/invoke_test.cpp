/*
 * End-to-end tests that launch the built program as a child process with "invoke <command> <JSON>"
 * and check its exit code and what it writes to stdout and stderr. Program gives each test a
 * throwaway folder and home directory, removes the caller's desktop-session variables, and sends
 * each child's output to files chosen by a slot number. The tests cover registering, binding,
 * listing and deleting cases, reading and saving files, error and help text, relative paths, two
 * concurrent imports, and opening files through desktop handlers.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/digest.hpp"
#include "temp_tree.hpp"

// The process environment, copied and filtered before each spawn.
extern char** environ;

namespace tavio {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Outcome {
    // Stays -1 when the child did not exit normally, for example when a signal killed it.
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readText(const fs::path& path) {
    // A missing file leaves the stream failed, so the result is an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program with a throw-away home and nothing of the caller's desktop session.
class Program {
public:
    // dir_ is declared before home_, so it is constructed first and home_ can be derived from it.
    Program() : home_(dir_ / "home") { fs::create_directories(home_ / "Downloads"); }

    const fs::path& home() const { return home_; }
    fs::path path(const fs::path& relative) const { return dir_ / relative; }
    void setEnv(const std::string& name, const std::string& value) { extraEnv_.push_back(name + "=" + value); }
    void setWorkingFolder(const fs::path& folder) { workingFolder_ = folder; }

    // Starts the program; `wait` collects it.
    pid_t start(const std::vector<std::string>& args, int slot = 0) const {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            // Drops HOME and the XDG, DBUS, display and Wayland variables, so the child cannot
            // reach the caller's data or session. HOME is added back pointing at the throwaway
            // home, followed by any setEnv pairs.
            if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0 || entry.rfind("DBUS_", 0) == 0 ||
                entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_", 0) == 0) {
                continue;
            }
            env.push_back(entry);
        }
        env.push_back("HOME=" + home_.string());
        env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());

        std::vector<std::string> argv = {TAVIO_DESKTOP_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        // The pointers refer into argv and env, which stay alive until posix_spawn has returned.
        std::vector<char*> argvPtrs, envPtrs;
        for (auto& a : argv) argvPtrs.push_back(a.data());
        argvPtrs.push_back(nullptr);
        for (auto& e : env) envPtrs.push_back(e.data());
        envPtrs.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Per-slot output files let two children run at once without writing into the same file.
        const std::string out = output(slot, "out").string(), err = output(slot, "err").string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The directory change is a file action, so it happens only in the child. The _np function
        // is a non-portable extension.
        if (!workingFolder_.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder_.c_str());
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argvPtrs[0], &actions, nullptr, argvPtrs.data(), envPtrs.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start the program");
        return pid;
    }

    Outcome wait(pid_t pid, int slot = 0) const {
        Outcome outcome;
        int status = 0;
        // Blocks until the child ends, and only then reads its output files, so both are complete.
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
        outcome.out = readText(output(slot, "out"));
        outcome.err = readText(output(slot, "err"));
        return outcome;
    }

    Outcome run(const std::vector<std::string>& args) const { return wait(start(args)); }

    // Runs one command that must succeed and yields its JSON result.
    json invoke(const std::string& command, const json& args) const {
        // The JSON arguments are passed as a single argv element, the form the program expects.
        const Outcome o = run({"invoke", command, args.dump()});
        EXPECT_EQ(o.exitCode, 0) << command << ": " << o.err;
        EXPECT_EQ(o.err, "");
        // Yields a null JSON value on failure, so the test continues after the recorded failure
        // instead of throwing while parsing empty output.
        return o.exitCode == 0 ? json::parse(o.out) : json();
    }

private:
    fs::path output(int slot, const char* stream) const {
        // Files named like ".1.out" in the test's own folder, one pair per slot.
        return dir_ / ("." + std::to_string(slot) + "." + stream);
    }

    testing::TempDir dir_;
    fs::path home_;
    fs::path workingFolder_;
    std::vector<std::string> extraEnv_;
};

TEST(Invoke, RegistersAndWorksWithACaseEndToEnd) {
    Program program;
    const fs::path root = program.path("在办案件");
    testing::writeFile(root / "（2024）沪0101民初123号甲公司诉乙公司合同纠纷/起诉状.docx", "起诉状");
    testing::writeFile(root / "丙某涉嫌诈骗案/会见笔录.docx");

    const json scan = program.invoke("scan_case_root", {{"rootPath", root.string()}});
    // The folder whose name starts with a case number comes first, and that number is reported as
    // its caseNumber.
    ASSERT_EQ(scan["candidates"].size(), 2u);
    EXPECT_EQ(scan["candidates"][0]["caseNumber"], "（2024）沪0101民初123号");

    const json created = program.invoke("create_cases", {{"candidates", scan["candidates"]}});
    EXPECT_EQ(created["created"], 2);
    const std::string id = created["cases"][0]["id"];
    // The database lands in the XDG data location under the throwaway home, because the XDG
    // variables were removed.
    EXPECT_TRUE(fs::exists(program.home() / ".local/share/cn.tavio.desktop/tavio-desktop.db"));

    EXPECT_TRUE(program.invoke("bind_cloud_case_ids", {{"bindings", {{{"localCaseId", id}, {"cloudCaseId", "m-1"}}}}})
                    .is_null());
    json listed = program.invoke("list_local_cases", json::object());
    ASSERT_EQ(listed.size(), 2u);
    for (const auto& row : listed) {
        // Only the case bound to a cloud id reports "synced"; the other remains "pending".
        EXPECT_EQ(row["syncStatus"], row["id"] == id ? "synced" : "pending");
    }

    const std::string casePath = created["cases"][0]["sourcePath"];
    const json files = program.invoke("list_case_files", {{"sourcePath", casePath}});
    ASSERT_EQ(files.size(), 1u);
    // The relative path from the listing is joined to the case folder, and the content comes back
    // base64-encoded.
    const json read = program.invoke("read_case_file", {{"path", casePath + "/" + std::string(files[0]["relativePath"])}});
    EXPECT_EQ(read, core::base64Encode(std::string(readText(fs::path(casePath) / "起诉状.docx"))));

    // With a null targetDir the file goes to Downloads, and the ':' in the requested name is
    // replaced by '_'.
    const json saved = program.invoke(
        "save_case_file", {{"targetDir", nullptr}, {"fileName", "答复:草稿.docx"}, {"contentBase64", core::base64Encode("答复")}});
    EXPECT_EQ(saved, (program.home() / "Downloads/答复_草稿.docx").string());
    EXPECT_EQ(program.invoke("read_case_file", {{"path", saved}}), core::base64Encode("答复"));

    EXPECT_TRUE(program.invoke("delete_local_case", {{"id", id}}).is_null());
    EXPECT_EQ(program.invoke("list_local_cases", nullptr).size(), 1u);
    EXPECT_TRUE(fs::exists(casePath));  // the folder itself is never touched
}

TEST(Invoke, FailuresPrintTheMessageAloneOnStandardError) {
    Program program;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each failure exits with code 1, writes nothing to stdout, and writes only its message and a
    // newline to stderr. The cases are: an unknown command, malformed JSON, a missing field, an
    // extra argument, a missing folder, an unknown id, and a path outside every registered case.
    const Case cases[] = {
        {{"invoke", "format_disk"}, "未知的本地命令：format_disk"},
        {{"invoke", "scan_case_root", "{rootPath:"}, "命令参数不是合法的 JSON"},
        {{"invoke", "scan_case_root", "{}"}, "缺少参数 rootPath"},
        {{"invoke", "scan_case_root", "{}", "extra"}, "参数过多：JSON 参数须作为一个整体传入"},
        {{"invoke", "scan_case_root", R"({"rootPath":"/没有这个文件夹"})"}, "选择的文件夹不存在，请重新选择。"},
        {{"invoke", "update_local_case", R"({"id":"nope","name":"x"})"}, "本地案件不存在"},
        {{"invoke", "read_case_file", R"({"path":"/etc/passwd"})"}, "路径不在任何已登记案件的文件夹内"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Outcome o = program.run(c.args);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.message + "\n");
    }
    // Running with no arguments at all prints usage to stdout and exits with 0.
    const Outcome usage = program.run({});
    EXPECT_EQ(usage.exitCode, 0);
    EXPECT_NE(usage.out.find("invoke"), std::string::npos);
}

TEST(Invoke, HelpListsEveryCommandAndExplainsEachOne) {
    Program program;
    const std::vector<std::string> commands = {"scan_case_root", "create_cases", "list_local_cases",
                                               "bind_cloud_case_ids", "update_local_case", "delete_local_case",
                                               "list_case_files", "read_case_file", "save_case_file",
                                               "open_case_path"};
    const Outcome help = program.run({"invoke", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // "invoke" without a command prints the same help text to stderr, plus one newline, and exits
    // with 1.
    const Outcome bare = program.run({"invoke"});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_EQ(bare.err, help.out + "\n");
    EXPECT_EQ(help.out.rfind("用法：tavio-desktop invoke <命令> [<JSON 参数>]\n", 0), 0u);
    for (const auto& command : commands) {
        SCOPED_TRACE(command);
        // The overall help lists each command on its own line, indented two spaces. Each command's
        // own --help starts with its usage line.
        EXPECT_NE(help.out.find("  " + command + "\n"), std::string::npos);
        const Outcome one = program.run({"invoke", command, "--help"});
        EXPECT_EQ(one.exitCode, 0);
        EXPECT_EQ(one.out.rfind("用法：tavio-desktop invoke " + command, 0), 0u) << one.out;
    }
}

// Paths typed on the command line may be relative to the working folder.
TEST(Invoke, RelativePathsAreReadAgainstTheWorkingFolder) {
    Program program;
    const fs::path root = program.path("在办案件");
    testing::writeFile(root / "甲公司诉乙公司合同纠纷/起诉状.docx", "起诉状");
    // path("") is the test's temporary folder itself, which contains "在办案件".
    program.setWorkingFolder(program.path(""));

    // The relative rootPath is resolved against the child's working folder and returned as an
    // absolute path.
    const json scan = program.invoke("scan_case_root", {{"rootPath", "在办案件"}});
    EXPECT_EQ(scan["rootPath"], root.string());
    ASSERT_EQ(scan["candidates"].size(), 1u);
    EXPECT_EQ(scan["candidates"][0]["sourcePath"], (root / "甲公司诉乙公司合同纠纷").string());
    json candidates = scan["candidates"];
    // A relative sourcePath inside a candidate is made absolute when the case is registered.
    candidates[0]["sourcePath"] = "在办案件/甲公司诉乙公司合同纠纷";
    const json created = program.invoke("create_cases", {{"candidates", candidates}});
    EXPECT_EQ(created["cases"][0]["sourcePath"], (root / "甲公司诉乙公司合同纠纷").string());
    const json files = program.invoke("list_case_files", {{"sourcePath", "在办案件/甲公司诉乙公司合同纠纷"}});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(program.invoke("read_case_file", {{"path", "在办案件/甲公司诉乙公司合同纠纷/起诉状.docx"}}),
              core::base64Encode("起诉状"));
}

TEST(Invoke, TwoProgramsRegisteringAtOnceBothLandOrReportABusyDatabase) {
    Program program;
    // In each round, two children import 20 new folders each, at the same moment. Fresh v4 UUIDs
    // and folder names unique per round keep the batches from colliding with each other.
    constexpr int kRounds = 5;
    std::set<std::string> registered;
    for (int round = 0; round < kRounds; ++round) {
        json batches[2];
        for (int p = 0; p < 2; ++p) {
            batches[p] = json::array();
            for (int i = 0; i < 20; ++i) {
                const fs::path folder = program.path("r" + std::to_string(round) + "p" + std::to_string(p) + "/案" + std::to_string(i));
                fs::create_directories(folder);
                batches[p].push_back({{"id", core::newUuidV4()}, {"sourcePath", folder.string()}, {"folderName", "案"},
                                      {"suggestedName", "案"}, {"role", "待确认"}, {"stage", "材料整理"},
                                      {"fileCount", 1}, {"totalBytes", 1}, {"confidence", 80}, {"status", "ready"},
                                      {"selected", true}, {"sampleFiles", json::array()}, {"reasons", json::array()}});
            }
        }
        // Slots 1 and 2 keep the two children's output apart.
        const pid_t first = program.start({"invoke", "create_cases", json{{"candidates", batches[0]}}.dump()}, 1);
        const pid_t second = program.start({"invoke", "create_cases", json{{"candidates", batches[1]}}.dump()}, 2);
        const Outcome outcomes[2] = {program.wait(first, 1), program.wait(second, 2)};
        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE("round " + std::to_string(round) + " program " + std::to_string(p));
            // A child either registers all 20 folders or exits with 1 and SQLite's "database is
            // locked" text after its busy wait runs out.
            if (outcomes[p].exitCode == 0) {
                EXPECT_EQ(json::parse(outcomes[p].out)["created"], 20);
                for (const auto& c : batches[p]) registered.insert(c["sourcePath"]);
            } else {
                EXPECT_EQ(outcomes[p].exitCode, 1);
                EXPECT_NE(outcomes[p].err.find("database is locked"), std::string::npos) << outcomes[p].err;
            }
        }
    }
    // Exactly the successful imports are stored, each one whole.
    std::set<std::string> stored;
    for (const auto& row : program.invoke("list_local_cases", nullptr)) stored.insert(row["sourcePath"]);
    EXPECT_EQ(stored, registered);
    // A partly stored batch would make the count something other than a multiple of 20. Equality
    // with the set of successful imports shows that a failed import leaves no rows behind.
    EXPECT_EQ(stored.size() % 20, 0u);
}

// Opening goes to the desktop's default application; revealing falls back to opening the
// folder when no file manager answers on the session bus. Both handlers here only record
// what they were given.
TEST(Invoke, OpensWithTheDefaultApplicationAndRevealsTheFolder) {
    // Without the shared MIME database, the files cannot be typed, so no default application could
    // be chosen.
    if (!fs::exists("/usr/share/mime/mime.cache")) GTEST_SKIP() << "no shared MIME database to type the files";
    Program program;
    const fs::path data = program.path("data"), config = program.path("config");
    // Creates a script that writes its first argument to a temporary file and then renames it, so
    // the marker appears only when complete. A desktop entry declares the script as the handler
    // for the given type.
    const auto handler = [&](const std::string& id, const std::string& mime) {
        const fs::path script = program.path(id + ".sh");
        const fs::path marker = program.path(id + ".marker");
        testing::writeFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + marker.string() + ".tmp' && mv '" +
                                        marker.string() + ".tmp' '" + marker.string() + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        testing::writeFile(data / "applications" / (id + ".desktop"),
                           "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + script.string() +
                                " %f\nMimeType=" + mime + ";\n");
        return marker;
    };
    const fs::path viewer = handler("tavio-test-viewer", "application/pdf");
    const fs::path files = handler("tavio-test-files", "inode/directory");
    testing::writeFile(config / "mimeapps.list", "[Default Applications]\napplication/pdf=tavio-test-viewer.desktop\n"
                                                  "inode/directory=tavio-test-files.desktop\n");
    program.setEnv("XDG_DATA_HOME", data.string());
    program.setEnv("XDG_CONFIG_HOME", config.string());
    // The bus address points at a socket path nothing listens on.
    program.setEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + program.path("no-bus").string());
    // Restricts GIO to its local file backend.
    program.setEnv("GIO_USE_VFS", "local");

    const fs::path folder = program.path("甲公司诉乙公司纠纷");
    const fs::path pdf = testing::writeFile(folder / "判决书.pdf", "%PDF-1.7\n");
    testing::writeFile(folder / "run.sh", "#!/bin/sh\n");
    ASSERT_EQ(program.invoke("scan_case_root", {{"rootPath", folder.string()}})["candidates"].size(), 1u);
    // The folder is registered as a case before any file in it is opened.
    program.invoke("create_cases", {{"candidates", program.invoke("scan_case_root", {{"rootPath", folder.string()}})["candidates"]}});

    const auto waitFor = [](const fs::path& marker) {
        // Opening is not waited for by the program, so the marker is polled every 50 ms for up to
        // 5 seconds.
        for (int i = 0; i < 100 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return readText(marker);
    };
    EXPECT_TRUE(program.invoke("open_case_path", {{"path", pdf.string()}, {"reveal", false}}).is_null());
    // The handler receives the canonical path, so the expected value is canonicalised as well.
    EXPECT_EQ(waitFor(viewer), fs::canonical(pdf).string());
    EXPECT_TRUE(program.invoke("open_case_path", {{"path", pdf.string()}, {"reveal", true}}).is_null());
    EXPECT_EQ(waitFor(files), fs::canonical(folder).string());

    // A shell script in the case folder is refused with a fixed message and exit code 1, and no
    // handler runs.
    const Outcome script = program.run({"invoke", "open_case_path", json{{"path", (folder / "run.sh").string()}, {"reveal", false}}.dump()});
    EXPECT_EQ(script.exitCode, 1);
    EXPECT_EQ(script.err, "打开失败：出于安全考虑，不打开程序、脚本或启动器文件\n");
}

}  // namespace
}  // namespace tavio
