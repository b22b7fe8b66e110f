/*
 * Turns a template definition plus what a case holds into drafted section JSON, one entry per
 * template section in template order. draftDocument walks the template's sections and keeps an
 * existing section when it is locked or when onlySection names another key; every other section
 * goes to a single Drafting object. Drafting picks content by the section's kind (form fields,
 * list, table or prose) and fills gaps with placeholder text instead of invented values. It splits
 * the parties by side once, fetches statute quotes lazily at most once, and shares both across all
 * sections of the call.
 */
#include "documents/drafter.hpp"

#include <algorithm>
#include <set>

#include "documents/sections.hpp"

namespace tavio::documents {

using nlohmann::json;

std::string yuanText(std::int64_t fen) {
    const bool negative = fen < 0;
    // Negating fen + 1 and then adding 1 keeps the magnitude of the most negative int64 from
    // overflowing before it reaches the unsigned type.
    std::uint64_t value = negative ? static_cast<std::uint64_t>(-(fen + 1)) + 1 : static_cast<std::uint64_t>(fen);
    std::string whole = std::to_string(value / 100);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before index i whenever the digits left from i are a multiple of three; for
        // "1234567" that is i = 1 and i = 4, giving "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    // Cents are omitted entirely when zero, so 10000000 fen yields no decimal part, while 123450
    // yields whole "1,234" and ".50".
    const auto cents = value % 100;
    std::string out = "人民币" + std::string(negative ? "-" : "") + grouped;
    // Writing tens and units separately keeps two digits, so 5 fen prints as ".05" rather than
    // ".5".
    if (cents) out += "." + std::to_string(cents / 10) + std::to_string(cents % 10);
    return out + "元";
}

namespace {

std::string placeholder(const std::string& what) { return "【待补：" + what + "】"; }

// Anything shorter than ten characters or without dashes at positions 4 and 7 comes back
// unchanged, as does input where stoi throws; month and day go through stoi, so "03" prints as
// "3".
std::string chineseDate(const std::string& iso) {
    if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return iso;
    try {
        return iso.substr(0, 4) + "年" + std::to_string(std::stoi(iso.substr(5, 2))) + "月" + std::to_string(std::stoi(iso.substr(8, 2))) + "日";
    } catch (...) {
        return iso;
    }
}

// Empty parts are skipped, so no doubled separators appear; if every part is empty the result is
// "", which callers test to decide on a placeholder.
std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        out += (out.empty() ? "" : sep) + p;
    }
    return out;
}

struct Sides {
    // These point into context.parties, so a Sides must not outlive the DraftingContext it came
    // from.
    std::vector<const DraftParty*> ours, opposing, third;
};

Sides sidesOf(const DraftingContext& context) {
    Sides s;
    // Parties whose side is none of the three (for example "neutral") are left out of every group.
    for (const auto& p : context.parties) {
        if (p.side == "ours") s.ours.push_back(&p);
        else if (p.side == "opposing") s.opposing.push_back(&p);
        else if (p.side == "third") s.third.push_back(&p);
    }
    return s;
}

std::vector<std::string> namesOf(const std::vector<const DraftParty*>& parties) {
    std::vector<std::string> names;
    for (const auto* p : parties) names.push_back(p->name);
    return names;
}

// Which side of the case a party section of the template holds.
std::string sideOfGroup(const std::string& key, const std::string& stance) {
    // Keys not in either set fall through to the stance-dependent checks below; a key matching
    // nothing yields an empty side.
    static const std::set<std::string> ours = {"plaintiff", "applicant", "appellant", "claimantParty", "counterPlaintiff",
                                               "counterClaimant", "principal"};
    static const std::set<std::string> opposing = {"defendant", "respondent", "appellee", "counterDefendant", "counterRespondent",
                                                   "obligor"};
    if (ours.count(key)) return "ours";
    if (opposing.count(key)) return "opposing";
    // These sections belong to us only when we are the respondent; otherwise they describe the
    // other side.
    if (key == "respondentParty" || key == "respondentAgency") return stance == "respondent" ? "ours" : "opposing";
    if (key == "thirdParty") return stance == "third-party" ? "ours" : "third";
    if (key == "otherParty") return "third";
    return {};
}

// Any side other than ours or opposing, including the empty string from an unknown group key, maps
// to the third-party list.
const std::vector<const DraftParty*>& partiesOfSide(const Sides& sides, const std::string& side) {
    if (side == "ours") return sides.ours;
    if (side == "opposing") return sides.opposing;
    return sides.third;
}

// name, domicile and phone come from the party's own fields, with a placeholder naming the party
// for a missing address and null for a missing phone; any other key is read from details and is
// null when absent or null there.
json fieldValue(const DraftParty& party, const std::string& key) {
    if (key == "name") return party.name;
    if (key == "domicile") return party.address.empty() ? json(placeholder(party.name + "住所地")) : json(party.address);
    if (key == "phone") return party.phone.empty() ? json(nullptr) : json(party.phone);
    if (party.details.is_object() && party.details.contains(key) && !party.details[key].is_null()) return party.details[key];
    return nullptr;
}

json partyEntry(const DraftParty& party, const json& variants) {
    // Natural persons take natural-person; other entities take legal-person unless details mark
    // them unincorporated, in which case they take organization.
    std::string variant = party.entityType == "natural" ? "natural-person" : "legal-person";
    if (party.entityType != "natural" && party.details.value("organizationKind", "") == "unincorporated") variant = "organization";
    // When the template lacks the chosen variant, the first key of variants is used, which for
    // nlohmann::json's default object is the alphabetically first key.
    if (!variants.contains(variant)) variant = variants.begin().key();
    json fields = json::array();
    for (const auto& f : variants[variant].value("fields", json::array())) {
        const auto key = f.value("key", "");
        fields.push_back({{"key", key}, {"value", fieldValue(party, key)}});
    }
    return {{"variant", variant}, {"fields", fields}};
}

// Used when a side has no parties: one entry of the alphabetically first variant whose name field
// is a placeholder built from the group title and whose other fields are null.
json emptyEntry(const json& variants, const std::string& who) {
    auto first = variants.begin();
    json fields = json::array();
    for (const auto& f : first.value().value("fields", json::array())) {
        const auto key = f.value("key", "");
        fields.push_back({{"key", key}, {"value", key == "name" ? json(placeholder(who + "姓名或名称")) : json(nullptr)}});
    }
    return {{"variant", first.key()}, {"fields", fields}};
}

// Holds references to draftDocument's arguments, so it must not outlive that call; quotes are
// cached across sections by legalBasis.
struct Drafting {
    const DraftInput& input;
    const DraftingContext& context;
    const StatuteSearch& statutes;
    Sides sides;
    std::vector<StatuteQuote> quotes;
    bool quotesLoaded = false;

    std::string ourNames() const {
        auto n = joined(namesOf(sides.ours), "、");
        return n.empty() ? placeholder("我方当事人") : n;
    }
    std::string opposingNames() const {
        auto n = joined(namesOf(sides.opposing), "、");
        return n.empty() ? placeholder("对方当事人") : n;
    }
    std::string cause() const { return context.causeName.empty() ? "纠纷" : context.causeName; }

    // The query is the cause name, at most the first 600 bytes of the description and every claim,
    // and it asks for two quotes; quotesLoaded is set even when no search runs, so a missing
    // search or empty query is never retried.
    const std::vector<StatuteQuote>& legalBasis() {
        if (!quotesLoaded && statutes) {
            std::string query = context.causeName;
            if (!context.description.empty()) query += " " + context.description.substr(0, std::min<std::size_t>(context.description.size(), 600));
            for (const auto& c : context.claims) query += " " + c;
            if (!query.empty() && query != " ") quotes = statutes(query, 2);
        }
        quotesLoaded = true;
        return quotes;
    }

    json formFields(const json& templateSection, const json& current) {
        // Other keys of the existing content are kept, but groups and fields are rebuilt wholesale
        // below, so previous values in them are replaced on every draft.
        json content = current.value("content", emptyContent(templateSection));
        const auto key = templateSection.value("key", "");
        // Party groups: one entry per party of the section's side.
        if (templateSection.contains("groups")) {
            json groups = json::array();
            for (const auto& g : templateSection["groups"]) {
                const auto groupKey = g.value("key", "");
                const auto& variants = g["variants"];
                json entries = json::array();
                // The agent group always gets exactly one entry, built from the lawyer's own
                // details in the first variant.
                if (key == "agent") {
                    json fields = json::array();
                    for (const auto& f : variants.begin().value().value("fields", json::array())) {
                        const auto fk = f.value("key", "");
                        json value = nullptr;
                        if (fk == "name") value = context.lawyerName.empty() ? json(placeholder("代理人姓名")) : json(context.lawyerName);
                        if (fk == "organization" && !context.lawyerFirm.empty()) value = context.lawyerFirm;
                        if (fk == "phone" && !context.lawyerPhone.empty()) value = context.lawyerPhone;
                        fields.push_back({{"key", fk}, {"value", value}});
                    }
                    entries.push_back({{"variant", variants.begin().key()}, {"fields", fields}});
                } else {
                    const auto side = sideOfGroup(groupKey, input.stance);
                    for (const auto* p : partiesOfSide(sides, side)) entries.push_back(partyEntry(*p, variants));
                    // Our and opposing groups never end up empty; a placeholder entry stands in,
                    // while third-party groups may stay empty.
                    if (entries.empty() && side != "third") entries.push_back(emptyEntry(variants, g.value("title", "当事人")));
                }
                groups.push_back({{"key", groupKey}, {"entries", entries}});
            }
            content["groups"] = groups;
        }
        json fields = json::array();
        for (const auto& f : templateSection.value("fields", json::array())) {
            const auto fk = f.value("key", "");
            const auto label = f.value("label", fk);
            // Only the first matching branch below sets the value; fields matching none stay null.
            json value = nullptr;
            if (key == "court" && fk == "court") value = context.court.empty() ? json(placeholder(label)) : json(context.court);
            else if (key == "signature" && fk == "signer") value = ourNames();
            else if (key == "signature" && fk == "date") value = context.today;
            else if (fk == "caseNumber" && !context.caseNumber.empty()) value = context.caseNumber;
            else if (fk == "caseName" && !context.caseName.empty()) value = context.caseName;
            else if (key == "judgment" && fk == "court" && !context.court.empty()) value = context.court;
            else if ((key == "respondentAgency" || key == "obligor") && (fk == "name" || fk == "domicile")) {
                // Only the first party of the section's side is used; obligor is always opposing,
                // while respondentAgency follows the stance.
                const auto& list = partiesOfSide(sides, sideOfGroup(key, input.stance));
                if (!list.empty()) value = fk == "name" ? json(list.front()->name) : fieldValue(*list.front(), "domicile");
                else if (fk == "name") value = placeholder(label);
            } else if (key == "claimElements" && fk == "principal" && context.amountFen) value = yuanText(*context.amountFen);
            else if (key == "claimElements" && fk == "litigationCosts") value = "本案诉讼费用由" + opposingNames() + "承担";
            else if (key == "factElements" && fk == "parties") value = ourNames() + "；" + opposingNames();
            else if (key == "factElements" && fk == "principal" && context.amountFen) value = yuanText(*context.amountFen);
            else if (key == "factElements" && fk == "otherFacts" && !context.description.empty()) value = context.description;
            fields.push_back({{"key", fk}, {"value", value}});
        }
        content["fields"] = fields;
        return content;
    }

    json listContent(const json& templateSection) {
        const auto key = templateSection.value("key", "");
        json items = json::array();
        // Case claims come first; with none, complaint, counterclaim and arbitration-application
        // forms get a payment line from the disputed amount, else a placeholder. A cost-allocation
        // line is then appended by form, so a complaint with no claims but an amount gets two
        // items.
        if (key == "claims" || key == "requests") {
            for (const auto& c : context.claims) items.push_back(c);
            if (items.empty() && context.amountFen && (input.form == "complaint" || input.form == "counterclaim" || input.form == "arbitration-application")) {
                items.push_back("判令" + opposingNames() + "向" + ourNames() + "支付" + yuanText(*context.amountFen) + "；");
            }
            if (items.empty()) items.push_back(placeholder("具体" + templateSection.value("title", "请求事项")));
            if (input.form == "complaint" || input.form == "counterclaim") items.push_back("本案诉讼费用由" + opposingNames() + "承担。");
            if (input.form == "appeal") items.push_back("本案一、二审诉讼费用由" + opposingNames() + "承担。");
            if (input.form == "arbitration-application") items.push_back("本案仲裁费用由" + opposingNames() + "承担。");
        } else if (key == "attachments") {
            // One copy per opposing party, but never fewer than one.
            auto copies = std::max<std::size_t>(1, sides.opposing.size());
            items.push_back("本" + input.title + "副本" + std::to_string(copies) + "份");
            if (!context.materials.empty()) items.push_back("证据材料" + std::to_string(context.materials.size()) + "份");
        } else {
            items.push_back(placeholder(templateSection.value("title", key)));
        }
        return {{"kind", "list"}, {"items", items}};
    }

    json tableContent(const json& templateSection, json& sourceIds) {
        json columns = templateSection.value("columns", json::array());
        json rows = json::array();
        // Rows are numbered from 1 in material order, and each material's id is added to sourceIds
        // so the section records what it drew on.
        int n = 0;
        for (const auto& m : context.materials) {
            std::string purpose = m.summary.empty() ? placeholder(m.title + "的证明目的") : m.summary;
            json row = json::array({std::to_string(++n), m.title, ourNames() + "提供", purpose});
            while (row.size() > columns.size()) row.erase(row.end() - 1);
            rows.push_back(row);
            sourceIds.push_back(m.id);
        }
        // Without materials a single placeholder row keeps the table from being empty, and no
        // source ids are added.
        if (rows.empty()) {
            json row = json::array({"1", placeholder("证据名称"), "", ""});
            while (row.size() > columns.size()) row.erase(row.end() - 1);
            rows.push_back(row);
        }
        return {{"kind", "table"}, {"columns", columns}, {"rows", rows}};
    }

    json proseContent(const json& templateSection, json& sourceIds) {
        const auto key = templateSection.value("key", "");
        const auto title = templateSection.value("title", key);
        std::vector<std::string> paragraphs;
        if (key == "caseIntro") {
            // A respondent stance reverses the order of the sides, so the opposing parties are
            // named as the ones who sued.
            const auto plaintiff = input.stance == "respondent" ? opposingNames() : ourNames();
            const auto defendant = input.stance == "respondent" ? ourNames() : opposingNames();
            std::string number = context.caseNumber.empty() ? "" : "（" + context.caseNumber + "）";
            paragraphs.push_back("因" + plaintiff + "诉" + defendant + cause() + "一案" + number + "，" +
                                 (input.stance == "respondent" ? "答辩人" : "陈述人") + "现提出意见如下。");
        } else if (key == "facts" || key == "reasons" || key == "defenseOpinion" || key == "opinion") {
            paragraphs.push_back(context.description.empty() ? placeholder("案件事实经过") : context.description);
            std::vector<std::string> events;
            for (const auto& e : context.events) events.push_back(chineseDate(e.date) + "，" + e.label + "。");
            if (!events.empty()) paragraphs.push_back(joined(events, ""));
            std::vector<std::string> titles;
            for (const auto& m : context.materials) titles.push_back("《" + m.title + "》");
            if (!titles.empty()) paragraphs.push_back("以上事实，有" + joined(titles, "、") + "等证据为证。");
            // Each quote goes in word for word with its sourceId marker and that id is recorded in
            // sourceIds; the first prose section that gets here triggers the one statute search.
            for (const auto& q : legalBasis()) {
                std::string text = q.text;
                // Paragraphs are joined with newlines, so newlines inside a quote become spaces to
                // keep it one paragraph.
                std::replace(text.begin(), text.end(), '\n', ' ');
                paragraphs.push_back("《" + q.law + "》" + q.article + "规定：“" + text + "”[" + q.sourceId + "]");
                sourceIds.push_back(q.sourceId);
            }
            // The form is checked before the key, so a complaint gets this closing in every
            // section of this group, and defenseOpinion only gets its own closing on other forms.
            if (input.form == "complaint") {
                paragraphs.push_back("为维护" + ourNames() + "的合法权益，特向贵院提起诉讼，请求依法支持" + ourNames() + "的诉讼请求。");
            } else if (key == "defenseOpinion") {
                paragraphs.push_back("综上，请求依法驳回" + opposingNames() + "的" + (input.form == "appeal-defense" ? "上诉请求" : "诉讼请求") + "。");
            }
        } else {
            paragraphs.push_back(placeholder(title));
        }
        return {{"kind", "prose"}, {"text", joined(paragraphs, "\n")}};
    }

    json draftOne(const json& templateSection, const json& current) {
        // An existing section keeps its own fields such as key and locked; only content,
        // sourceIds, generatedBy and handEdited are rewritten below.
        json section = current.is_object() ? current : skeletonSection(templateSection);
        json sourceIds = json::array();
        const auto kind = templateSection.value("kind", "prose");
        if (kind == "form-fields") section["content"] = formFields(templateSection, section);
        else if (kind == "list") section["content"] = listContent(templateSection);
        else if (kind == "table") section["content"] = tableContent(templateSection, sourceIds);
        else section["content"] = proseContent(templateSection, sourceIds);
        section["sourceIds"] = sourceIds;
        section["generatedBy"] = "ai";
        // Removing handEdited marks the section as machine-written again after redrafting.
        section.erase("handEdited");
        validateSection(section);
        return section;
    }
};

// Returns a pointer into list, the first match when keys repeat, and null when list is not an
// array or has no such key.
const json* byKey(const json& list, const std::string& key) {
    if (!list.is_array()) return nullptr;
    for (const auto& s : list) {
        if (s.value("key", "") == key) return &s;
    }
    return nullptr;
}

}  // namespace

std::vector<DraftedSection> draftDocument(const DraftInput& input, const DraftingContext& context, const StatuteSearch& statutes) {
    // One Drafting object serves every section, so the party split and the statute search happen
    // once per document.
    Drafting drafting{input, context, statutes, sidesOf(context), {}, false};
    std::vector<DraftedSection> out;
    for (const auto& templateSection : input.definition.value("sections", json::array())) {
        const auto key = templateSection.value("key", "");
        const json* current = byKey(input.sections, key);
        // A section that should be kept but has no current version falls through and is drafted
        // anyway.
        const bool keep = (current && current->value("locked", false)) || (input.onlySection && *input.onlySection != key);
        if (keep && current) {
            out.push_back({*current, {}, false});
            continue;
        }
        auto section = drafting.draftOne(templateSection, current ? *current : json());
        // Only drafted sections carry stream text, taken from contentText of the new content; kept
        // sections have empty text and written false.
        out.push_back({section, contentText(section["content"], templateSection), true});
    }
    return out;
}

}  // namespace tavio::documents
