#include "commands/record_json.hpp"

#include <cstdint>
#include <optional>

#include "core/json_args.hpp"

namespace tavio::commands {

namespace {

template <class T>
nlohmann::ordered_json nullable(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

template <class Records>
nlohmann::ordered_json list_of(const Records& records) {
    nlohmann::ordered_json::array_t list;
    list.reserve(records.size());
    for (const auto& record : records) list.push_back(to_json(record));
    return nlohmann::ordered_json(std::move(list));
}

// Builds one record with its keys in the order they are added; the member list is
// sized once, which matters for listings of many thousand files.
class Record {
public:
    explicit Record(std::size_t keys) { members_.reserve(keys); }

    template <class Value>
    Record& add(const char* key, Value&& value) {
        members_.emplace_back(key, nlohmann::ordered_json(std::forward<Value>(value)));
        return *this;
    }

    nlohmann::ordered_json done() { return nlohmann::ordered_json(std::move(members_)); }

private:
    nlohmann::ordered_json::object_t members_;
};

// Stores a member that was read, or hands back why it could not be.
template <class T, class U>
std::optional<Error> assign(T& target, Result<U> read) {
    if (!read) return read.error();
    target = std::move(*read);
    return std::nullopt;
}

}  // namespace

nlohmann::ordered_json to_json(const scanner::CaseCandidate& c) {
    return Record(15)
        .add("id", c.id)
        .add("sourcePath", c.source_path)
        .add("folderName", c.folder_name)
        .add("suggestedName", c.suggested_name)
        .add("caseNumber", nullable(c.case_number))
        .add("role", c.role)
        .add("stage", c.stage)
        .add("fileCount", c.file_count)
        .add("totalBytes", c.total_bytes)
        .add("latestModified", nullable(c.latest_modified))
        .add("confidence", c.confidence)
        .add("status", c.status)
        .add("selected", c.selected)
        .add("sampleFiles", c.sample_files)
        .add("reasons", c.reasons)
        .done();
}

nlohmann::ordered_json to_json(const scanner::ScanResult& r) {
    return Record(5)
        .add("rootPath", r.root_path)
        .add("scannedFolders", r.scanned_folders)
        .add("scannedFiles", r.scanned_files)
        .add("elapsedMs", r.elapsed_ms)
        .add("candidates", list_of(r.candidates))
        .done();
}

nlohmann::ordered_json to_json(scanner::LocalFileManifestItem&& item) {
    return Record(6)
        .add("clientFileId", std::move(item.client_file_id))
        .add("name", std::move(item.name))
        .add("relativePath", std::move(item.relative_path))
        .add("mimeType", nullable(item.mime_type))
        .add("sizeBytes", std::to_string(item.size_bytes))
        .add("modifiedAt", nullable(item.modified_at))
        .done();
}

nlohmann::ordered_json to_json(const scanner::LocalFileManifestItem& item) {
    return to_json(scanner::LocalFileManifestItem(item));
}

nlohmann::ordered_json to_json(const store::LocalCase& c) {
    return Record(10)
        .add("id", c.id)
        .add("name", c.name)
        .add("role", c.role)
        .add("stage", c.stage)
        .add("sourcePath", c.source_path)
        .add("fileCount", c.file_count)
        .add("latestModified", nullable(c.latest_modified))
        .add("createdAt", c.created_at)
        .add("cloudCaseId", nullable(c.cloud_case_id))
        .add("syncStatus", c.sync_status)
        .done();
}

nlohmann::ordered_json to_json(const store::ImportCommitResult& r) {
    return Record(4)
        .add("created", r.created)
        .add("updated", r.updated)
        .add("skipped", r.skipped)
        .add("cases", list_of(r.cases))
        .done();
}

Result<scanner::CaseCandidate> candidate_from_json(const nlohmann::json& value, const std::string& name) {
    auto fields = core::JsonFields::of(value, name);
    if (!fields) return fields.error();
    const auto& f = *fields;
    scanner::CaseCandidate c;
    const std::optional<Error> problems[] = {
        assign(c.id, f.text("id")),
        assign(c.source_path, f.text("sourcePath")),
        assign(c.folder_name, f.text("folderName")),
        assign(c.suggested_name, f.text("suggestedName")),
        assign(c.case_number, f.optional_text("caseNumber")),
        assign(c.role, f.text("role")),
        assign(c.stage, f.text("stage")),
        assign(c.file_count, f.count("fileCount")),
        assign(c.total_bytes, f.count("totalBytes")),
        assign(c.latest_modified, f.optional_integer("latestModified")),
        assign(c.confidence, f.integer("confidence", 0, 255)),
        assign(c.status, f.text("status")),
        assign(c.selected, f.boolean("selected")),
        assign(c.sample_files, f.text_list("sampleFiles")),
        assign(c.reasons, f.text_list("reasons")),
    };
    for (const auto& problem : problems) {
        if (problem) return *problem;
    }
    if (c.status != "ready" && c.status != "review" && c.status != "excluded") {
        return fail("参数 " + f.label("status") + " 的值不对，应为 ready、review 或 excluded");
    }
    if (c.file_count > static_cast<std::uint64_t>(INT64_MAX)) {
        return fail("参数 " + f.label("fileCount") + " 的值过大");
    }
    return c;
}

Result<store::CloudCaseBinding> binding_from_json(const nlohmann::json& value, const std::string& name) {
    auto fields = core::JsonFields::of(value, name);
    if (!fields) return fields.error();
    auto local_id = fields->text("localCaseId");
    if (!local_id) return local_id.error();
    auto cloud_id = fields->text("cloudCaseId");
    if (!cloud_id) return cloud_id.error();
    return store::CloudCaseBinding{std::move(*local_id), std::move(*cloud_id)};
}

}  // namespace tavio::commands
