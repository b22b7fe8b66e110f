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
    auto list = nlohmann::ordered_json::array();
    for (const auto& record : records) list.push_back(to_json(record));
    return list;
}

// Stores a member that was read, or hands back why it could not be.
template <class T, class U>
std::optional<Error> assign(T& target, Result<U> read) {
    if (!read) return read.error();
    target = std::move(*read);
    return std::nullopt;
}

}  // namespace

nlohmann::ordered_json to_json(const scanner::CaseCandidate& c) {
    nlohmann::ordered_json j;
    j["id"] = c.id;
    j["sourcePath"] = c.source_path;
    j["folderName"] = c.folder_name;
    j["suggestedName"] = c.suggested_name;
    j["caseNumber"] = nullable(c.case_number);
    j["role"] = c.role;
    j["stage"] = c.stage;
    j["fileCount"] = c.file_count;
    j["totalBytes"] = c.total_bytes;
    j["latestModified"] = nullable(c.latest_modified);
    j["confidence"] = c.confidence;
    j["status"] = c.status;
    j["selected"] = c.selected;
    j["sampleFiles"] = c.sample_files;
    j["reasons"] = c.reasons;
    return j;
}

nlohmann::ordered_json to_json(const scanner::ScanResult& r) {
    nlohmann::ordered_json j;
    j["rootPath"] = r.root_path;
    j["scannedFolders"] = r.scanned_folders;
    j["scannedFiles"] = r.scanned_files;
    j["elapsedMs"] = r.elapsed_ms;
    j["candidates"] = list_of(r.candidates);
    return j;
}

nlohmann::ordered_json to_json(const scanner::LocalFileManifestItem& item) {
    nlohmann::ordered_json j;
    j["clientFileId"] = item.client_file_id;
    j["name"] = item.name;
    j["relativePath"] = item.relative_path;
    j["mimeType"] = nullable(item.mime_type);
    j["sizeBytes"] = item.size_bytes;
    j["modifiedAt"] = nullable(item.modified_at);
    return j;
}

nlohmann::ordered_json to_json(const store::LocalCase& c) {
    nlohmann::ordered_json j;
    j["id"] = c.id;
    j["name"] = c.name;
    j["role"] = c.role;
    j["stage"] = c.stage;
    j["sourcePath"] = c.source_path;
    j["fileCount"] = c.file_count;
    j["latestModified"] = nullable(c.latest_modified);
    j["createdAt"] = c.created_at;
    j["cloudCaseId"] = nullable(c.cloud_case_id);
    j["syncStatus"] = c.sync_status;
    return j;
}

nlohmann::ordered_json to_json(const store::ImportCommitResult& r) {
    nlohmann::ordered_json j;
    j["created"] = r.created;
    j["updated"] = r.updated;
    j["skipped"] = r.skipped;
    j["cases"] = list_of(r.cases);
    return j;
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
