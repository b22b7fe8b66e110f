#include "commands/dispatcher.hpp"

#include <array>
#include <exception>
#include <string>

#include "commands/file_commands.hpp"
#include "commands/record_json.hpp"
#include "commands/registry_commands.hpp"
#include "core/json_args.hpp"
#include "scanner/case_root_scan.hpp"
#include "scanner/file_manifest.hpp"
#include "store/registry.hpp"

namespace tavio::commands {

namespace {

using Json = nlohmann::ordered_json;
using Fields = core::JsonFields;

template <class T>
Result<Json> as_json(Result<T> result) {
    if (!result) return result.error();
    if constexpr (std::is_same_v<T, std::string>) {
        return Json(std::move(*result));
    } else {
        return to_json(*result);
    }
}

Result<Json> as_null(const Result<void>& result) {
    if (!result) return result.error();
    return Json(nullptr);
}

template <class Record, class Decode>
Result<std::vector<Record>> decode_list(const Fields& args, std::string_view key, Decode decode) {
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

Result<Json> scan_case_root(const Fields& args) {
    auto root = args.text("rootPath");
    if (!root) return root.error();
    return as_json(scanner::scan_root(*root));
}

Result<Json> create_cases_command(const Fields& args) {
    auto candidates = decode_list<scanner::CaseCandidate>(args, "candidates", candidate_from_json);
    if (!candidates) return candidates.error();
    return as_json(create_cases(*candidates));
}

Result<Json> list_local_cases(const Fields&) {
    auto cases = store::read_cases();
    if (!cases) return cases.error();
    Json::array_t list;
    list.reserve(cases->size());
    for (const auto& c : *cases) list.push_back(to_json(c));
    return Json(std::move(list));
}

Result<Json> bind_cloud_case_ids(const Fields& args) {
    auto bindings = decode_list<store::CloudCaseBinding>(args, "bindings", binding_from_json);
    if (!bindings) return bindings.error();
    return as_null(store::bind_cloud_cases(*bindings));
}

Result<Json> update_local_case(const Fields& args) {
    auto id = args.text("id");
    if (!id) return id.error();
    auto name = args.optional_text("name");
    if (!name) return name.error();
    auto stage = args.optional_text("stage");
    if (!stage) return stage.error();
    return as_null(store::update_case_fields(*id, *name, *stage));
}

Result<Json> delete_local_case(const Fields& args) {
    auto id = args.text("id");
    if (!id) return id.error();
    return as_null(store::delete_case(*id));
}

Result<Json> list_case_files(const Fields& args) {
    auto folder = args.text("sourcePath");
    if (!folder) return folder.error();
    auto items = scanner::list_files(*folder);
    if (!items) return items.error();
    Json::array_t list;
    list.reserve(items->size());
    for (auto& item : *items) list.push_back(to_json(std::move(item)));
    return Json(std::move(list));
}

Result<Json> read_case_file_command(const Fields& args) {
    auto path = args.text("path");
    if (!path) return path.error();
    return as_json(read_case_file(*path));
}

Result<Json> save_case_file_command(const Fields& args) {
    auto target_dir = args.optional_text("targetDir");
    if (!target_dir) return target_dir.error();
    auto file_name = args.text("fileName");
    if (!file_name) return file_name.error();
    auto content = args.text("contentBase64");
    if (!content) return content.error();
    return as_json(save_case_file(*target_dir, *file_name, *content));
}

Result<Json> open_case_path_command(const Fields& args) {
    auto path = args.text("path");
    if (!path) return path.error();
    auto reveal = args.boolean("reveal");
    if (!reveal) return reveal.error();
    return as_null(open_case_path(*path, *reveal));
}

struct Command {
    std::string_view name;
    Result<Json> (*run)(const Fields& args);
};

constexpr std::array<Command, 10> kCommands = {{
    {"scan_case_root", scan_case_root},
    {"create_cases", create_cases_command},
    {"list_local_cases", list_local_cases},
    {"bind_cloud_case_ids", bind_cloud_case_ids},
    {"update_local_case", update_local_case},
    {"delete_local_case", delete_local_case},
    {"list_case_files", list_case_files},
    {"read_case_file", read_case_file_command},
    {"save_case_file", save_case_file_command},
    {"open_case_path", open_case_path_command},
}};

const Command* find_command(std::string_view name) {
    for (const auto& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace

bool is_local_command(std::string_view name) { return find_command(name) != nullptr; }

tavio::Result<nlohmann::ordered_json> dispatch(std::string_view name, const nlohmann::json& args) {
    const Command* command = find_command(name);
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
