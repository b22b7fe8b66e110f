#pragma once
// The JSON records of the command channel: exactly these keys, in this order, with
// camelCase names. Decoding checks every member and names the one that is wrong.

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "scanner/records.hpp"
#include "store/records.hpp"

namespace tavio::commands {

nlohmann::ordered_json to_json(const scanner::CaseCandidate& candidate);
nlohmann::ordered_json to_json(const scanner::ScanResult& result);
nlohmann::ordered_json to_json(const scanner::LocalFileManifestItem& item);
nlohmann::ordered_json to_json(scanner::LocalFileManifestItem&& item);  // moves the texts
nlohmann::ordered_json to_json(const store::LocalCase& localCase);
nlohmann::ordered_json to_json(const store::ImportCommitResult& result);

// `name` is how the value is named in messages, e.g. "candidates[3]".
Result<scanner::CaseCandidate> candidateFromJson(const nlohmann::json& value, const std::string& name);
Result<store::CloudCaseBinding> bindingFromJson(const nlohmann::json& value, const std::string& name);

}  // namespace tavio::commands
