#pragma once
// The built-in drafter: fills a document's sections from what the case already holds —
// parties with their details, the court, the case number and cause, the claims, the facts
// as the lawyer wrote them, the events in order, the materials as evidence, and statute
// articles retrieved from the shipped corpus, quoted word for word with their citation.
// What the case does not tell is left as 【待补：…】, which becomes a PLACEHOLDER_PRESENT
// warning, never an invented fact. Locked sections are kept as they are.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavio::documents {

struct DraftParty {
    std::string name;
    std::string role;        // plaintiff, defendant, third_party, applicant, ...
    std::string side;        // ours, opposing, third, neutral
    std::string entityType;  // natural, organization
    std::string address;
    std::string phone;
    nlohmann::json details = nlohmann::json::object();  // gender, birthDate, idNumber, legalRepresentative, creditCode, ...
};

struct DraftEvent {
    std::string date;  // YYYY-MM-DD
    std::string label;
};

struct DraftMaterial {
    std::string id;
    std::string title;
    std::string category;
    std::string summary;
};

struct StatuteQuote {
    std::string sourceId;  // the citation marker's source, e.g. "L1"
    std::string law;       // full title, e.g. 中华人民共和国民法典
    std::string article;   // e.g. 第六百七十五条
    std::string text;
};

struct DraftingContext {
    std::string caseName;
    std::string caseNumber;
    std::string court;
    std::string causeName;
    std::string description;               // the facts as the lawyer wrote them
    std::vector<std::string> claims;       // the case's own claims, when recorded
    std::optional<std::int64_t> amountFen;  // the amount in dispute
    std::vector<DraftParty> parties;
    std::vector<DraftEvent> events;
    std::vector<DraftMaterial> materials;
    std::string lawyerName;
    std::string lawyerFirm;
    std::string lawyerPhone;
    std::string today;  // YYYY-MM-DD
};

struct DraftInput {
    std::string form;
    std::string stance;
    std::string title;
    nlohmann::json definition;
    nlohmann::json sections;  // the current sections (locked ones are kept)
    std::optional<std::string> onlySection;
    std::optional<std::string> instructions;
};

// The statute articles the facts of a case point to, strongest first.
using StatuteSearch = std::function<std::vector<StatuteQuote>(const std::string& query, int limit)>;

// One section as drafted, in the order of the document, with the text streamed for it.
struct DraftedSection {
    nlohmann::json section;
    std::string streamText;
    bool written = true;  // false for a section kept as it was (locked, or not the one asked for)
};

std::vector<DraftedSection> draftDocument(const DraftInput& input, const DraftingContext& context, const StatuteSearch& statutes);

// "人民币100,000元" / "人民币1,234.50元" from integer fen.
std::string yuanText(std::int64_t fen);

}  // namespace tavio::documents
