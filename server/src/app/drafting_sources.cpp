/*
 * Builds the `DraftingSources` handed to document drafting. The context callback gathers a
 * matter's title, case number, court, cause, parties, procedure events and materials into one
 * `DraftingContext`. The statute callback turns search hits into numbered quotes, and the prose
 * writer is passed through unchanged. Both callbacks hold copies of what they need and read fresh
 * data on each call. Only containers of type "matter" are served, and any other type fails as not
 * found.
 */
#include "app/drafting_sources.hpp"

#include <ctime>
#include <map>

#include "api/api_error.hpp"
#include "matters/container.hpp"
#include "matters/parties.hpp"

namespace tavio::app {

using nlohmann::json;

namespace {

// Only the first page is read, so a matter contributes at most 100 materials and 100 events.
constexpr std::int64_t kMaterialLimit = 100;
constexpr std::int64_t kEventLimit = 100;
// An article is quoted only when it carries at least this share of what the query asks.
constexpr double kQuoteCoverage = 0.5;

// Gives the server's local calendar day as "YYYY-MM-DD". The 11-byte buffer holds its ten
// characters plus the terminator, and `localtime_r` is the POSIX thread-safe form.
std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[11];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// A missing or non-string member reads as an empty string, so a record with gaps still fills the
// context.
std::string text(const json& record, const char* member) {
    auto it = record.find(member);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void addParties(DraftingFamilies& f, const std::string& tenantId, const std::string& matterId, documents::DraftingContext& context) {
    matters::Containers containers{f.directory};
    matters::Parties parties{f.db, containers};
    // A parties answer without a "parties" member yields an empty list rather than failing.
    for (const auto& p : parties.list({tenantId, "matter", matterId}).value("parties", json::array())) {
        documents::DraftParty party;
        party.name = text(p, "name");
        party.role = text(p, "role");
        party.side = text(p, "side");
        party.entityType = text(p, "entityType");
        // Address and phone are taken only from a `serviceAddress` object; otherwise they stay at
        // their defaults.
        if (auto address = p.find("serviceAddress"); address != p.end() && address->is_object()) {
            party.address = text(*address, "address");
            party.phone = text(*address, "phone");
        }
        context.parties.push_back(std::move(party));
    }
}

void addEvents(DraftingFamilies& f, const matters::MatterFacts& matter, documents::DraftingContext& context) {
    std::map<std::string, std::string> names;
    if (auto track = f.reference.tracks.find(matter.caseType, matter.role)) {
        for (const auto& event : track->value("events", json::array())) names[text(event, "code")] = text(event, "name");
    }
    // The list is newest first; the facts read in the order they happened. Revoked events
    // are no longer facts of the case.
    auto recorded = f.procedure.listEvents(matter.tenantId, matter.id, {.current = 1, .pageSize = kEventLimit});
    const auto& records = recorded.value("records", json::array());
    // Reverse iteration turns the newest-first page into the order in which events happened.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (!it->value("revokedAt", json()).is_null()) continue;
        auto type = text(*it, "type");
        auto name = names.find(type);
        // The first ten characters are the date part of a value such as
        // "2025-03-01T09:30:00+08:00"; a shorter string is kept whole.
        context.events.push_back({text(*it, "occurredAt").substr(0, 10), name != names.end() ? name->second : type});
    }
}

void addMaterials(DraftingFamilies& f, const std::string& tenantId, const std::string& matterId, documents::DraftingContext& context) {
    auto page = f.materials.list(tenantId, {"matter", matterId}, {.current = 1, .pageSize = kMaterialLimit});
    for (const auto& record : page.value("records", json::array())) {
        const auto& material = record["material"];
        // What a piece of evidence proves is the lawyer's argument, left for them to write.
        context.materials.push_back({text(material, "id"), text(material, "title"), text(material, "category"), ""});
    }
}

}  // namespace

documents::DraftingSources draftingSources(DraftingFamilies families) {
    documents::DraftingSources sources;
    // The init-capture keeps its own copy of the families, so the callback stays usable after
    // `draftingSources` returns.
    sources.context = [f = families](const std::string& tenantId, const documents::ContainerRef& container) mutable {
        documents::DraftingContext context;
        context.today = today();
        // Only matters hold documents for now; a workspace answers as unknown.
        if (container.type != "matter") throw api::ApiError::notFound("工作区不存在");
        auto matter = f.directory.require(tenantId, container.id);
        context.caseName = matter.title;
        const auto& proceeding = matter.currentProceeding;
        // The current proceeding's number and court take precedence over the matter's own fields,
        // and an empty string is used when neither is set.
        context.caseNumber = proceeding && proceeding->caseNumber ? *proceeding->caseNumber : matter.caseNo.value_or("");
        context.court = proceeding && proceeding->courtName ? *proceeding->courtName : matter.court.value_or("");
        // A cause name is filled only when the matter has a cause code and the reference lookup
        // finds it.
        if (matter.causeCode) {
            if (auto cause = f.reference.causes.entry(matter.caseType, *matter.causeCode)) context.causeName = text(*cause, "name");
        }
        addParties(f, tenantId, matter.id, context);
        addEvents(f, matter, context);
        addMaterials(f, tenantId, matter.id, context);
        return context;
    };
    sources.statutes = [statutes = families.statutes](const std::string& query, int limit) {
        std::vector<documents::StatuteQuote> quotes;
        auto found = statutes->search(query, static_cast<std::size_t>(limit));
        for (const auto& hit : found.hits) {
            // Hits with no article, or covering less than half of the query, are skipped. Labels
            // count only kept quotes, so if the first and third hits are kept they become L1 and
            // L2.
            if (!hit.article || hit.coverage < kQuoteCoverage) continue;
            quotes.push_back({"L" + std::to_string(quotes.size() + 1), hit.article->law, hit.article->label, hit.article->text});
        }
        return quotes;
    };
    sources.writer = families.proseWriter;
    return sources;
}

}  // namespace tavio::app
