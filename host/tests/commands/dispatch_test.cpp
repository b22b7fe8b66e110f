/*
 * Exercises the command dispatcher end to end: which command names it accepts, how it refuses bad
 * arguments with a message naming the offending field, the exact key order of the JSON records it
 * returns, and which folders list_case_files may read. Each test opens a testing::TempHome and
 * drives dispatch with JSON arguments, so commands within one test share registry state. Scanning
 * or creating cases is what later lets list_case_files and read_case_file reach a folder. The
 * builders below produce one valid candidate and copies of it with a single key changed or
 * removed, so each refusal differs from a good input by exactly one field.
 */
#include "commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <set>

#include "core/chosen_folders.hpp"
#include "core/digest.hpp"
#include "temp_tree.hpp"

namespace tavio::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Keys come back in iteration order, which for ordered_json is insertion order, so comparing
// against an expected vector checks the order the dispatcher wrote its fields and not just that
// they are present.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// A candidate carrying every required key, with a fixed id so later steps can find the created
// case by it; caseNumber and latestModified are left out.
json candidateJson(const std::string& sourcePath) {
    return json{{"id", "6f1c2d3e-0000-4000-8000-000000000001"},
                {"sourcePath", sourcePath},
                {"folderName", "甲公司诉乙公司"},
                {"suggestedName", "甲公司诉乙公司"},
                {"role", "原告代理"},
                {"stage", "一审"},
                {"fileCount", 2},
                {"totalBytes", 10},
                {"confidence", 100},
                {"status", "ready"},
                {"selected", true},
                {"sampleFiles", json::array({"起诉状.pdf"})},
                {"reasons", json::array()}};
}

// The object is taken by value, so the shared good candidate stays unchanged and each case gets
// its own copy with one key replaced.
json with(json object, const std::string& key, json value) {
    object[key] = std::move(value);
    return object;
}

// Like with, but erasing the key; erasing a key that is not there leaves the copy as it was.
json without(json object, const std::string& key) {
    object.erase(key);
    return object;
}

// Every listed name must count as local, while a plugin-style name does not.
TEST(Dispatch, KnowsExactlyTheTenCommands) {
    for (const char* name : {"scan_case_root", "create_cases", "list_local_cases", "bind_cloud_case_ids",
                             "update_local_case", "delete_local_case", "list_case_files", "read_case_file",
                             "save_case_file", "open_case_path"}) {
        EXPECT_TRUE(isLocalCommand(name)) << name;
    }
    EXPECT_FALSE(isLocalCommand("plugin:http|fetch"));
    // An unknown name fails even with a valid empty object, and the message echoes the name it was
    // given.
    auto unknown = dispatch("rm_rf", json::object());
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.message(), "未知的本地命令：rm_rf");
}

// Each case pairs a command and one bad argument with the exact message, and the message gives the
// full path to the field, such as candidates[1] or candidates[0].sampleFiles[0].
TEST(Dispatch, RefusesMissingOrWronglyTypedArgumentsByName) {
    testing::TempHome home;
    const json good = candidateJson("/srv/甲");
    struct Case {
        const char* command;
        json args;
        std::string message;
    };
    // The table covers missing keys, wrong JSON types, arguments that are not an object, integer
    // ranges (confidence 256 is over 0–255, fileCount -1 and 2.5 are not non-negative integers),
    // an unknown status value and embedded NUL characters.
    const Case cases[] = {
        {"scan_case_root", json::object(), "缺少参数 rootPath"},
        {"scan_case_root", {{"rootPath", 5}}, "参数 rootPath 的类型不对，应为文本"},
        {"scan_case_root", json::array({"/srv"}), "命令参数应为 JSON 对象"},
        {"create_cases", {{"candidates", json::object()}}, "参数 candidates 的类型不对，应为列表"},
        {"create_cases", {{"candidates", {without(good, "reasons")}}}, "缺少参数 candidates[0].reasons"},
        {"create_cases", {{"candidates", {good, 7}}}, "参数 candidates[1] 的类型不对，应为对象"},
        {"create_cases", {{"candidates", {with(good, "confidence", 256)}}},
         "参数 candidates[0].confidence 的类型不对，应为整数（0–255）"},
        {"create_cases", {{"candidates", {with(good, "fileCount", -1)}}},
         "参数 candidates[0].fileCount 的类型不对，应为非负整数"},
        {"create_cases", {{"candidates", {with(good, "fileCount", 2.5)}}},
         "参数 candidates[0].fileCount 的类型不对，应为非负整数"},
        {"create_cases", {{"candidates", {with(good, "selected", "true")}}},
         "参数 candidates[0].selected 的类型不对，应为布尔值"},
        {"create_cases", {{"candidates", {with(good, "caseNumber", 12)}}},
         "参数 candidates[0].caseNumber 的类型不对，应为文本或 null"},
        {"create_cases", {{"candidates", {with(good, "sampleFiles", json::array({1}))}}},
         "参数 candidates[0].sampleFiles[0] 的类型不对，应为文本"},
        {"create_cases", {{"candidates", {with(good, "status", "maybe")}}},
         "参数 candidates[0].status 的值不对，应为 ready、review 或 excluded"},
        {"bind_cloud_case_ids", {{"bindings", {{{"localCaseId", "a"}}}}}, "缺少参数 bindings[0].cloudCaseId"},
        {"update_local_case", {{"name", "x"}}, "缺少参数 id"},
        {"update_local_case", {{"id", "x"}, {"stage", false}}, "参数 stage 的类型不对，应为文本或 null"},
        {"delete_local_case", {{"id", nullptr}}, "参数 id 的类型不对，应为文本"},
        {"list_case_files", json::object(), "缺少参数 sourcePath"},
        {"read_case_file", {{"path", json::array()}}, "参数 path 的类型不对，应为文本"},
        {"save_case_file", {{"targetDir", 1}, {"fileName", "a"}, {"contentBase64", ""}},
         "参数 targetDir 的类型不对，应为文本或 null"},
        {"save_case_file", {{"fileName", "a"}}, "缺少参数 contentBase64"},
        {"open_case_path", {{"path", "/srv"}}, "缺少参数 reveal"},
        {"open_case_path", {{"path", "/srv"}, {"reveal", 1}}, "参数 reveal 的类型不对，应为布尔值"},
        // NUL would cut a path or name short of what was checked and shown.
        {"scan_case_root", {{"rootPath", std::string("/srv\0/etc", 9)}}, "参数 rootPath 不能包含空字符"},
        {"read_case_file", {{"path", std::string("/srv/a\0b", 8)}}, "参数 path 不能包含空字符"},
        {"save_case_file", {{"fileName", std::string("x\0y.txt", 7)}, {"contentBase64", ""}},
         "参数 fileName 不能包含空字符"},
        {"save_case_file", {{"targetDir", std::string("/a\0", 3)}, {"fileName", "x"}, {"contentBase64", ""}},
         "参数 targetDir 不能包含空字符"},
        {"create_cases", {{"candidates", {with(good, "sourcePath", std::string("/srv/\0", 6))}}},
         "参数 candidates[0].sourcePath 不能包含空字符"},
    };
    for (const auto& c : cases) {
        // The trace prints the command and its arguments, so a failing row can be identified among
        // the many.
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        auto result = dispatch(c.command, c.args);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.message(), c.message);
    }
    // Nothing reached the registry.
    auto listed = dispatch("list_local_cases", nullptr);
    // A null argument value is accepted for a command that takes no arguments, and an empty list
    // shows that no create_cases row above registered anything.
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->size(), 0u);
}

// Walks scan, create, bind and list in turn, pinning the key order of each record the dispatcher
// returns.
TEST(Dispatch, RecordsCarryExactlyTheirKeysInOrder) {
    testing::TempHome home;
    const fs::path root = home.outside("在办案件");
    // The file is written with 48213 bytes so that its size can be checked exactly when it is
    // listed at the end.
    testing::writeFile(root / "甲公司诉乙公司合同纠纷/起诉状.docx", std::string(48213, 'x'));
    testing::writeFile(root / "丙某涉嫌诈骗案/会见笔录.docx");

    auto scanned = dispatch("scan_case_root", {{"rootPath", root.string()}});
    ASSERT_TRUE(scanned.ok()) << scanned.message();
    EXPECT_EQ(keysOf(*scanned), (std::vector<std::string>{"rootPath", "scannedFolders", "scannedFiles", "elapsedMs",
                                                          "candidates"}));
    ASSERT_EQ((*scanned)["candidates"].size(), 2u);
    const auto& first = (*scanned)["candidates"][0];
    EXPECT_EQ(keysOf(first),
              (std::vector<std::string>{"id", "sourcePath", "folderName", "suggestedName", "caseNumber", "role",
                                        "stage", "fileCount", "totalBytes", "latestModified", "confidence", "status",
                                        "selected", "sampleFiles", "reasons"}));
    // caseNumber is sent as an explicit null rather than being left out; the last test shows
    // create_cases also accepts it absent.
    EXPECT_TRUE(first["caseNumber"].is_null());

    // The candidates go back as the scan produced them.
    auto created = dispatch("create_cases", {{"candidates", json::parse((*scanned)["candidates"].dump())}});
    ASSERT_TRUE(created.ok()) << created.message();
    EXPECT_EQ(keysOf(*created), (std::vector<std::string>{"created", "updated", "skipped", "cases"}));
    EXPECT_EQ((*created)["created"], 2);
    const auto& row = (*created)["cases"][0];
    EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "name", "role", "stage", "sourcePath", "fileCount",
                                                     "latestModified", "createdAt", "cloudCaseId", "syncStatus"}));
    // A newly created case starts pending, with no cloud id.
    EXPECT_EQ(row["syncStatus"], "pending");
    EXPECT_TRUE(row["cloudCaseId"].is_null());

    auto bound = dispatch("bind_cloud_case_ids",
                          {{"bindings", {{{"localCaseId", row["id"]}, {"cloudCaseId", "matter-1"}}}}});
    ASSERT_TRUE(bound.ok()) << bound.message();
    // A successful bind returns null rather than an object.
    EXPECT_TRUE(bound->is_null());

    auto listed = dispatch("list_case_files", {{"sourcePath", (root / "甲公司诉乙公司合同纠纷").string()}});
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(keysOf((*listed)[0]),
              (std::vector<std::string>{"clientFileId", "name", "relativePath", "mimeType", "sizeBytes", "modifiedAt"}));
    // sizeBytes is compared with the string "48213", not a number.
    EXPECT_EQ((*listed)[0]["sizeBytes"], "48213");
}

// Listing reads under a registered folder, Downloads or a folder the user chose (the
// import and the link list a folder's files before registering it); never a system folder.
TEST(Dispatch, ListingStaysInScope) {
    // The root sits under the home folder so that links inside it can lead to a hidden home folder
    // and to /etc.
    testing::TempHome home;
    const fs::path root = home.home() / "在办案件";
    testing::writeFile(root / "甲公司诉乙公司合同纠纷/起诉状.docx");
    testing::writeFile(home.home() / ".ssh/id_ed25519");
    testing::writeFile(home.outside("别处/a.pdf"));
    // This link and the one below point out of the root; the afterScan cases show that scope is
    // judged by where a link resolves, not by the path as written.
    fs::create_directory_symlink(home.home() / ".ssh", root / "钥匙");
    fs::create_directory_symlink("/etc", root / "系统");
    const std::string outOfScope = "路径不在任何已登记案件的文件夹内";

    struct Case {
        const char* label;
        fs::path folder;
        std::string message;  // empty: listed
    };
    // Before any scan only Downloads can be listed; a system folder gets its own message naming
    // the folder.
    const Case beforeScan[] = {
        {"an unregistered folder", root / "甲公司诉乙公司合同纠纷", outOfScope},
        {"a system folder", "/etc", "不能使用系统文件夹：/etc"},
        {"Downloads", home.downloads(), ""},
    };
    // After the scan, the root and its candidate folders are in scope but a sibling is not. A link
    // out of the root is refused with a message that names its resolved target.
    const Case afterScan[] = {
        {"a candidate of the scan", root / "甲公司诉乙公司合同纠纷", ""},
        {"the scanned root", root, ""},
        {"beside the scanned root", home.outside("别处"), outOfScope},
        {"a link out of the root to a hidden folder", root / "钥匙",
         "不能使用主目录下的隐藏文件夹：" + (home.home() / ".ssh").string()},
        {"a link out of the root to a system folder", root / "系统", "不能使用系统文件夹：/etc"},
        {"sysfs", "/sys/kernel", "不能使用系统文件夹：/sys/kernel"},
    };
    // An empty message means the listing must succeed; otherwise it must fail with exactly that
    // text.
    const auto check = [](const Case& c) {
        SCOPED_TRACE(c.label);
        auto listed = dispatch("list_case_files", {{"sourcePath", c.folder.string()}});
        if (c.message.empty()) {
            EXPECT_TRUE(listed.ok()) << listed.message();
        } else {
            ASSERT_FALSE(listed.ok());
            EXPECT_EQ(listed.message(), c.message);
        }
    };
    // Downloads is created here so that the "Downloads" case has an existing folder to list.
    fs::create_directories(home.downloads());
    for (const auto& c : beforeScan) check(c);
    // The scan of root is what moves the root and its candidates into scope for the afterScan
    // cases.
    ASSERT_TRUE(dispatch("scan_case_root", {{"rootPath", root.string()}}).ok());
    for (const auto& c : afterScan) check(c);

    // A folder picked in the folder dialog (linking a matter to it) may be listed too.
    core::rememberChosenFolder(home.outside("别处"));
    // The same folder that was refused as "beside the scanned root" becomes listable once it has
    // been remembered as chosen.
    check({"a folder the user picked", home.outside("别处"), ""});

    // Scanning a system folder or a hidden one is refused before it widens the scope.
    for (const fs::path& refused : {fs::path("/etc"), home.home() / ".ssh"}) {
        // Both must fail, even though the scope is checked again nowhere afterwards; the refusal
        // itself is the assertion.
        auto scanned = dispatch("scan_case_root", {{"rootPath", refused.string()}});
        ASSERT_FALSE(scanned.ok()) << refused;
    }
}

// A name that is not UTF-8 (common in archives made on other systems) is listed in a
// form that reads back the same file.
TEST(Dispatch, NamesThatAreNotUtf8ReadBackByteForByte) {
    testing::TempHome home;
    const fs::path folder = home.outside("甲公司诉乙公司");
    const std::string gbkName = "\xBA\xCF\xCD\xAC.pdf";  // "合同" in GBK
    testing::writeFile(folder / gbkName, "GBK");
    testing::writeFile(folder / "\xEF\x9E\x80.pdf", "escape-like");  // U+F780, a real character
    // Registering the folder through create_cases puts it in scope for listing and reading.
    ASSERT_TRUE(dispatch("create_cases", {{"candidates", {candidateJson(folder.string())}}}).ok());

    auto listed = dispatch("list_case_files", {{"sourcePath", folder.string()}});
    ASSERT_TRUE(listed.ok()) << listed.message();
    ASSERT_EQ(listed->size(), 2u);
    std::set<std::string> contents;
    // Each relativePath is joined back onto the folder and read; getting both contents back shows
    // that every listed name opens the file it came from.
    for (const auto& item : *listed) {
        const std::string relative = item["relativePath"];
        auto read = dispatch("read_case_file", {{"path", folder.string() + "/" + relative}});
        ASSERT_TRUE(read.ok()) << read.message();
        contents.insert(read->get<std::string>());
    }
    // A set is compared because the test does not fix the order of the listing.
    EXPECT_EQ(contents, (std::set<std::string>{core::base64Encode("GBK"), core::base64Encode("escape-like")}));
}

TEST(Dispatch, CandidatesMayOmitCaseNumberAndLatestModified) {
    testing::TempHome home;
    const fs::path folder = home.outside("甲公司诉乙公司");
    fs::create_directories(folder);
    // Both optional keys are removed from the candidate before it is sent.
    auto sent = without(without(candidateJson(folder.string()), "caseNumber"), "latestModified");
    auto created = dispatch("create_cases", {{"candidates", {sent}}});
    ASSERT_TRUE(created.ok()) << created.message();
    // The case keeps the id the candidate carried, and latestModified comes back as null when it
    // was not sent.
    EXPECT_EQ((*created)["cases"][0]["id"], "6f1c2d3e-0000-4000-8000-000000000001");
    EXPECT_TRUE((*created)["cases"][0]["latestModified"].is_null());

    // Only stage is sent, so the listing below shows the name kept while the stage changed.
    auto updated = dispatch("update_local_case", {{"id", "6f1c2d3e-0000-4000-8000-000000000001"}, {"stage", "二审"}});
    ASSERT_TRUE(updated.ok());
    auto listed = dispatch("list_local_cases", json::object());
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ((*listed)[0]["stage"], "二审");
    EXPECT_EQ((*listed)[0]["name"], "甲公司诉乙公司");
}

}  // namespace
}  // namespace tavio::commands
