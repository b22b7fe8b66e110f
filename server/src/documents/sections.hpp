#pragma once
// The sections of a document and their content. A section is a JSON object
//   { key, title, content, locked, validation, validationIssues, sourceIds, generatedBy,
//     narrativeOverride }
// whose content names its kind: { kind: "prose", text }, { kind: "list", items },
// { kind: "table", columns, rows } or { kind: "form-fields", fields, groups }.
// Everything here is pure: reading content from outside, building a skeleton from a
// template definition, finding 【待补：…】 placeholders, and the plain text and Markdown
// of a document.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavio::documents {

using nlohmann::json;

inline constexpr std::string_view kKinds[] = {"prose", "list", "table", "form-fields"};

// The empty content of a template section (its kind, with table columns and field keys).
json emptyContent(const json& templateSection);

// A fresh section of a template definition, not yet written by anyone.
json skeletonSection(const json& templateSection);
json skeletonSections(const json& definition);

// Checks content sent by a client against the kind the section has. On a problem answers
// the Chinese sentence naming what is wrong; the caller names the section.
std::optional<std::string> contentProblem(const json& content, std::string_view expectedKind);

// True when the content holds no text at all.
bool contentIsEmpty(const json& content);

// The texts of 【待补：…】 placeholders in the content, in order, without duplicates.
std::vector<std::string> placeholders(const json& content);

// The validation issues the service attaches to a section: one PLACEHOLDER_PRESENT warning
// per placeholder; the section's `validation` reads "failed" when an error is present.
void validateSection(json& section);

// Field labels when the template gives none.
std::string fallbackFieldLabel(std::string_view key);

// Plain text of one section's content (prose text, list items per line, table rows with
// tab-separated cells, form fields as "label：value" lines).
std::string contentText(const json& content, const json& templateSection = json());

// The whole document as Markdown: its title, then each non-empty section under a heading.
std::string documentMarkdown(const std::string& title, const json& sections, const json& definition);

// Citation markers such as [L1] or [M3#S2] removed from a text.
std::string withoutMarkers(std::string_view text);

}  // namespace tavio::documents
