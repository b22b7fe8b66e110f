#include "commands/dispatcher.hpp"

#include <array>
#include <exception>
#include <string>

#include "commands/case_scope.hpp"
#include "commands/file_commands.hpp"
#include "commands/record_json.hpp"
#include "commands/registry_commands.hpp"
#include "core/chosen_folders.hpp"
#include "core/json_args.hpp"
#include "core/paths.hpp"
#include "scanner/case_root_scan.hpp"
#include "scanner/file_manifest.hpp"
#include "store/registry.hpp"

namespace tavio::commands {

namespace {

using Json = nlohmann::ordered_json;
using Fields = core::JsonFields;

template <class T>
Result<Json> asJson(Result<T> result) {
    if (!result) return result.error();
    if constexpr (std::is_same_v<T, std::string>) {
        return Json(std::move(*result));
    } else {
        return to_json(*result);
    }
}

Result<Json> asNull(const Result<void>& result) {
    if (!result) return result.error();
    return Json(nullptr);
}

template <class Record, class Decode>
Result<std::vector<Record>> decodeList(const Fields& args, std::string_view key, Decode decode) {
    auto list = args.array(key);
    if (!list) return list.error();
    std::vector<Record> records;
    records.reserve((*list)->size());
    for (std::size_t i = 0; i < (*list)->size(); ++i) {
        auto record = decode((**list)[i], args.label(key) + "[" + std::to_string(i) + "]");
        if (!record) return record.error();
        records.push_back(std::move(*record));
    }
    return records;
}

Result<Json> scanCaseRoot(const Fields& args) {
    auto root = args.text("rootPath");
    if (!root) return root.error();
    // A system folder is not scanned: what it holds is not the user's, and its files
    // could be listed afterwards. The scanned folder widens what may be listed.
    if (auto resolved = core::canonicalPath(core::pathFromText(*root))) {
        if (auto refusal = systemFolderRefusal(*resolved)) return fail(*refusal);
    }
    auto scanned = scanner::scanRoot(*root);
    if (scanned) core::rememberChosenFolder(core::pathFromText(*root));
    return asJson(std::move(scanned));
}

Result<Json> createCasesCommand(const Fields& args) {
    auto candidates = decodeList<scanner::CaseCandidate>(args, "candidates", candidateFromJson);
    if (!candidates) return candidates.error();
    return asJson(createCases(*candidates));
}

Result<Json> listLocalCases(const Fields&) {
    auto cases = store::readCases();
    if (!cases) return cases.error();
    Json::array_t list;
    list.reserve(cases->size());
    for (const auto& c : *cases) list.push_back(to_json(c));
    return Json(std::move(list));
}

Result<Json> bindCloudCaseIds(const Fields& args) {
    auto bindings = decodeList<store::CloudCaseBinding>(args, "bindings", bindingFromJson);
    if (!bindings) return bindings.error();
    return asNull(store::bindCloudCases(*bindings));
}

Result<Json> updateLocalCase(const Fields& args) {
    auto id = args.text("id");
    if (!id) return id.error();
    auto name = args.optionalText("name");
    if (!name) return name.error();
    auto stage = args.optionalText("stage");
    if (!stage) return stage.error();
    return asNull(store::updateCaseFields(*id, *name, *stage));
}

Result<Json> deleteLocalCase(const Fields& args) {
    auto id = args.text("id");
    if (!id) return id.error();
    return asNull(store::deleteCase(*id));
}

Result<Json> listCaseFiles(const Fields& args) {
    auto folder = args.text("sourcePath");
    if (!folder) return folder.error();
    auto listable = ensureListable(*folder);
    if (!listable) return listable.error();
    auto items = scanner::listFiles(*listable);
    if (!items) return items.error();
    Json::array_t list;
    list.reserve(items->size());
    for (auto& item : *items) list.push_back(to_json(std::move(item)));
    return Json(std::move(list));
}

Result<Json> readCaseFileCommand(const Fields& args) {
    auto path = args.text("path");
    if (!path) return path.error();
    return asJson(readCaseFile(*path));
}

Result<Json> saveCaseFileCommand(const Fields& args) {
    auto targetDir = args.optionalText("targetDir");
    if (!targetDir) return targetDir.error();
    auto fileName = args.text("fileName");
    if (!fileName) return fileName.error();
    auto content = args.text("contentBase64");
    if (!content) return content.error();
    return asJson(saveCaseFile(*targetDir, *fileName, *content));
}

Result<Json> openCasePathCommand(const Fields& args) {
    auto path = args.text("path");
    if (!path) return path.error();
    auto reveal = args.boolean("reveal");
    if (!reveal) return reveal.error();
    return asNull(openCasePath(*path, *reveal));
}

struct Command {
    std::string_view name;
    Result<Json> (*run)(const Fields& args);
};

constexpr std::array<Command, 10> kCommands = {{
    {"scan_case_root", scanCaseRoot},
    {"create_cases", createCasesCommand},
    {"list_local_cases", listLocalCases},
    {"bind_cloud_case_ids", bindCloudCaseIds},
    {"update_local_case", updateLocalCase},
    {"delete_local_case", deleteLocalCase},
    {"list_case_files", listCaseFiles},
    {"read_case_file", readCaseFileCommand},
    {"save_case_file", saveCaseFileCommand},
    {"open_case_path", openCasePathCommand},
}};

const Command* findCommand(std::string_view name) {
    for (const auto& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace

bool isLocalCommand(std::string_view name) { return findCommand(name) != nullptr; }

tavio::Result<nlohmann::ordered_json> dispatch(std::string_view name, const nlohmann::json& args) {
    const Command* command = findCommand(name);
    if (command == nullptr) return fail("未知的本地命令：" + std::string(name));
    // A command without arguments may be called with none at all.
    auto fields = Fields::of(args, {}, /*null_is_empty=*/true);
    if (!fields) return fields.error();
    try {
        return command->run(*fields);
    } catch (const std::exception& e) {
        // Nothing may escape into the window's event loop; the caller gets one sentence.
        return fail("本地命令执行失败：" + std::string(e.what()));
    }
}

}  // namespace tavio::commands
