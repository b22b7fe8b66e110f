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
nlohmann::ordered_json listOf(const Records& records) {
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
        .add("sourcePath", c.sourcePath)
        .add("folderName", c.folderName)
        .add("suggestedName", c.suggestedName)
        .add("caseNumber", nullable(c.caseNumber))
        .add("role", c.role)
        .add("stage", c.stage)
        .add("fileCount", c.fileCount)
        .add("totalBytes", c.totalBytes)
        .add("latestModified", nullable(c.latestModified))
        .add("confidence", c.confidence)
        .add("status", c.status)
        .add("selected", c.selected)
        .add("sampleFiles", c.sampleFiles)
        .add("reasons", c.reasons)
        .done();
}

nlohmann::ordered_json to_json(const scanner::ScanResult& r) {
    return Record(5)
        .add("rootPath", r.rootPath)
        .add("scannedFolders", r.scannedFolders)
        .add("scannedFiles", r.scannedFiles)
        .add("elapsedMs", r.elapsedMs)
        .add("candidates", listOf(r.candidates))
        .done();
}

nlohmann::ordered_json to_json(scanner::LocalFileManifestItem&& item) {
    return Record(6)
        .add("clientFileId", std::move(item.clientFileId))
        .add("name", std::move(item.name))
        .add("relativePath", std::move(item.relativePath))
        .add("mimeType", nullable(item.mimeType))
        .add("sizeBytes", std::to_string(item.sizeBytes))
        .add("modifiedAt", nullable(item.modifiedAt))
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
        .add("sourcePath", c.sourcePath)
        .add("fileCount", c.fileCount)
        .add("latestModified", nullable(c.latestModified))
        .add("createdAt", c.createdAt)
        .add("cloudCaseId", nullable(c.cloudCaseId))
        .add("syncStatus", c.syncStatus)
        .done();
}

nlohmann::ordered_json to_json(const store::ImportCommitResult& r) {
    return Record(4)
        .add("created", r.created)
        .add("updated", r.updated)
        .add("skipped", r.skipped)
        .add("cases", listOf(r.cases))
        .done();
}

Result<scanner::CaseCandidate> candidateFromJson(const nlohmann::json& value, const std::string& name) {
    auto fields = core::JsonFields::of(value, name);
    if (!fields) return fields.error();
    const auto& f = *fields;
    scanner::CaseCandidate c;
    const std::optional<Error> problems[] = {
        assign(c.id, f.text("id")),
        assign(c.sourcePath, f.text("sourcePath")),
        assign(c.folderName, f.text("folderName")),
        assign(c.suggestedName, f.text("suggestedName")),
        assign(c.caseNumber, f.optionalText("caseNumber")),
        assign(c.role, f.text("role")),
        assign(c.stage, f.text("stage")),
        assign(c.fileCount, f.count("fileCount")),
        assign(c.totalBytes, f.count("totalBytes")),
        assign(c.latestModified, f.optionalInteger("latestModified")),
        assign(c.confidence, f.integer("confidence", 0, 255)),
        assign(c.status, f.text("status")),
        assign(c.selected, f.boolean("selected")),
        assign(c.sampleFiles, f.textList("sampleFiles")),
        assign(c.reasons, f.textList("reasons")),
    };
    for (const auto& problem : problems) {
        if (problem) return *problem;
    }
    if (c.status != "ready" && c.status != "review" && c.status != "excluded") {
        return fail("参数 " + f.label("status") + " 的值不对，应为 ready、review 或 excluded");
    }
    if (c.fileCount > static_cast<std::uint64_t>(INT64_MAX)) {
        return fail("参数 " + f.label("fileCount") + " 的值过大");
    }
    return c;
}

Result<store::CloudCaseBinding> bindingFromJson(const nlohmann::json& value, const std::string& name) {
    auto fields = core::JsonFields::of(value, name);
    if (!fields) return fields.error();
    auto localId = fields->text("localCaseId");
    if (!localId) return localId.error();
    auto cloudId = fields->text("cloudCaseId");
    if (!cloudId) return cloudId.error();
    return store::CloudCaseBinding{std::move(*localId), std::move(*cloudId)};
}

}  // namespace tavio::commands
