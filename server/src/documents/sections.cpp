/*
 * Works on the JSON of document sections: it builds empty sections from a template definition,
 * checks edited content, finds 【待补】 placeholders, and renders content as plain text or as Markdown
 * for export. Content takes one of several shapes chosen by its kind member (prose, list, table,
 * or form fields with optional grouped entries), and each public function branches on that kind.
 * Lookups go through member(), which gives a shared null for a missing key or a non-object, and
 * textOf and valueText turn that null into empty text. Labels gathered from the matching template
 * section turn field keys into readable names, with fallbackFieldLabel as the last resort.
 */
#include "documents/sections.hpp"

#include <algorithm>
#include <map>
#include <regex>
#include <functional>
#include <set>

namespace tavio::documents {

namespace {

// The reference points at a function-local static, so callers can chain lookups such as
// member(member(g, "variants"), ...) without checking each level.
const json& member(const json& object, const char* name) {
    static const json kNull;
    if (!object.is_object()) return kNull;
    auto it = object.find(name);
    return it == object.end() ? kNull : *it;
}

std::string textOf(const json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Only ASCII space, tab, newline and carriage return count as blank; an empty string is blank,
// while a full-width space is not.
bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// A field value as a reader sees it: booleans 是/否, lists joined with 、, numbers as written.
std::string valueText(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "是" : "否";
    // Integers go through long long, so 3 prints as "3"; other numbers use the JSON dump, so 2.5
    // prints as "2.5".
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number()) return value.dump();
    // Arrays flatten recursively and skip items that render empty, so ["甲", null, true, 3] becomes
    // "甲、是、3" with no doubled separator.
    if (value.is_array()) {
        std::string out;
        for (const auto& item : value) {
            auto t = valueText(item);
            if (t.empty()) continue;
            if (!out.empty()) out += "、";
            out += t;
        }
        return out;
    }
    return {};
}

// false renders as "否" and so counts as filled, while null, {} and [] do not.
bool hasValue(const json& value) { return !isBlank(valueText(value)); }

// "2024-03-05" reads "2024年3月5日"; any other text stays as it is.
std::string dateText(const std::string& text) {
    static const std::regex iso(R"(^(\d{4})-(\d{2})-(\d{2})$)");
    std::smatch m;
    // The whole string must match, with two-digit month and day, so "2024-3-5" or a date followed
    // by a time comes back unchanged; stoi drops the leading zeros.
    if (!std::regex_match(text, m, iso)) return text;
    return m[1].str() + "年" + std::to_string(std::stoi(m[2].str())) + "月" + std::to_string(std::stoi(m[3].str())) + "日";
}

// Each definition becomes an unfilled field {key, value: null}; the key is copied as JSON, so a
// definition without a key gives a null key.
json fieldsOf(const json& fieldDefinitions) {
    json fields = json::array();
    if (!fieldDefinitions.is_array()) return fields;
    for (const auto& f : fieldDefinitions) fields.push_back({{"key", member(f, "key")}, {"value", nullptr}});
    return fields;
}

// Labels of a template section by field key, group key and variant key.
struct Labels {
    std::map<std::string, std::string> fields;
    std::map<std::string, std::string> groups;
    std::map<std::string, std::string> variants;

    // A field key keeps the label of its first definition, even an empty one, and section-level
    // fields are read before variant fields, so a variant cannot replace them; a repeated group
    // key takes the last title.
    explicit Labels(const json& templateSection) {
        auto addFields = [this](const json& list) {
            if (!list.is_array()) return;
            for (const auto& f : list) {
                auto key = textOf(member(f, "key"));
                if (!key.empty() && !fields.count(key)) fields[key] = textOf(member(f, "label"));
            }
        };
        addFields(member(templateSection, "fields"));
        const auto& groupList = member(templateSection, "groups");
        if (!groupList.is_array()) return;
        for (const auto& g : groupList) {
            groups[textOf(member(g, "key"))] = textOf(member(g, "title"));
            const auto& variantMap = member(g, "variants");
            if (!variantMap.is_object()) continue;
            for (auto it = variantMap.begin(); it != variantMap.end(); ++it) {
                if (!variants.count(it.key())) variants[it.key()] = textOf(member(it.value(), "label"));
                addFields(member(it.value(), "fields"));
            }
        }
    }

    // An unknown key, or one whose template label is empty, falls back to fallbackFieldLabel,
    // which gives "其他" for keys it does not know either.
    std::string field(const std::string& key) const {
        auto it = fields.find(key);
        return it != fields.end() && !it->second.empty() ? it->second : fallbackFieldLabel(key);
    }
};

// Returns the first problem as a user-facing message. Each field must be an object with exactly
// key and value; array values are accepted without looking at their items.
std::optional<std::string> fieldListProblem(const json& fields) {
    if (!fields.is_array()) return "字段列表格式不正确";
    for (const auto& f : fields) {
        if (!f.is_object() || !member(f, "key").is_string()) return "每个字段都要有「key」";
        const auto& v = member(f, "value");
        if (!(v.is_null() || v.is_string() || v.is_number() || v.is_boolean() || v.is_array())) {
            return "字段「" + textOf(member(f, "key")) + "」的值只能是文字、数字、是否、列表或空";
        }
        for (auto it = f.begin(); it != f.end(); ++it) {
            if (it.key() != "key" && it.key() != "value") return "字段不认识的成员「" + it.key() + "」";
        }
    }
    return std::nullopt;
}

// Dedupes through seen, so a name is reported once, in order of first appearance, across every
// text that shares the same set.
void collectPlaceholders(const std::string& text, std::vector<std::string>& out, std::set<std::string>& seen) {
    // 【待补：原告住所】, 【待补:原告住所】 and 【待补】 all count; the name is what follows the colon.
    static const std::string open = "【待补";
    static const std::string close = "】";
    std::size_t at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
        auto end = text.find(close, at + open.size());
        if (end == std::string::npos) break;
        std::string inner = text.substr(at + open.size(), end - at - open.size());
        // The full-width colon is matched by its bytes and stripped whole, and only ASCII spaces
        // are trimmed afterwards: "【待补： 原告住所 】" gives "原告住所", and "【待补】" gives the empty string.
        if (inner.rfind("：", 0) == 0) inner = inner.substr(std::string("：").size());
        else if (inner.rfind(":", 0) == 0) inner = inner.substr(1);
        while (!inner.empty() && inner.front() == ' ') inner.erase(inner.begin());
        while (!inner.empty() && inner.back() == ' ') inner.pop_back();
        if (seen.insert(inner).second) out.push_back(inner);
        at = end + close.size();
    }
}

// Calls visit once per text a reader would see: the prose text, each list item, each table cell,
// and the rendered value of every field, top-level and in group entries. An unknown or missing
// kind visits nothing.
void eachText(const json& content, const std::function<void(const std::string&)>& visit) {
    const auto kind = textOf(member(content, "kind"));
    if (kind == "prose") visit(textOf(member(content, "text")));
    if (kind == "list" && member(content, "items").is_array()) {
        for (const auto& item : content["items"]) visit(textOf(item));
    }
    if (kind == "table" && member(content, "rows").is_array()) {
        for (const auto& row : content["rows"]) {
            if (row.is_array()) for (const auto& cell : row) visit(textOf(cell));
        }
    }
    if (kind == "form-fields") {
        auto visitFields = [&](const json& fields) {
            if (!fields.is_array()) return;
            for (const auto& f : fields) visit(valueText(member(f, "value")));
        };
        visitFields(member(content, "fields"));
        if (member(content, "groups").is_array()) {
            for (const auto& g : content["groups"]) {
                if (!member(g, "entries").is_array()) continue;
                for (const auto& e : g["entries"]) visitFields(member(e, "fields"));
            }
        }
    }
}

// One party or agent in the court's style: "张三，男，1980年1月1日出生，汉族，住……".
std::string entryLine(const json& fields, const Labels& labels) {
    // The name always leads whatever its position among the fields, and the other filled values
    // follow in field order; any other key is written as label：value, e.g. idNumber as "证件号码：…".
    std::string name;
    std::vector<std::string> parts;
    for (const auto& f : fields) {
        const auto key = textOf(member(f, "key"));
        auto value = valueText(member(f, "value"));
        if (isBlank(value)) continue;
        if (key == "name") name = value;
        else if (key == "gender" || key == "ethnicity") parts.push_back(value);
        else if (key == "birthDate") parts.push_back(dateText(value) + "出生");
        else if (key == "domicile") parts.push_back("住所地：" + value);
        else parts.push_back(labels.field(key) + "：" + value);
    }
    // With no name, the line starts at the first part with no leading comma; with nothing filled
    // it is empty, which documentMarkdown uses to skip the entry.
    std::string line = name;
    for (const auto& p : parts) line += (line.empty() ? "" : "，") + p;
    return line;
}

}  // namespace

std::string fallbackFieldLabel(std::string_view key) {
    static const std::map<std::string, std::string, std::less<>> labels = {
        {"plaintiff", "原告"}, {"defendant", "被告"}, {"thirdParty", "第三人"}, {"claimant", "原告 / 申请人"},
        {"respondent", "被告 / 被申请人"}, {"agent", "委托诉讼代理人"}, {"court", "受理法院"},
        {"name", "姓名 / 名称"}, {"gender", "性别"}, {"birthDate", "出生日期"}, {"ethnicity", "民族"},
        {"nationality", "国籍"}, {"phone", "联系电话"}, {"address", "住所地"}, {"domicile", "住所地"},
        {"habitualResidence", "经常居住地"}, {"idType", "证件类型"}, {"idNumber", "证件号码"},
        {"employer", "工作单位"}, {"organization", "单位 / 机构"}, {"position", "职务"}, {"authority", "代理权限"},
        {"hasAgent", "是否委托代理人"}, {"legalRepresentative", "法定代表人"}, {"creditCode", "统一社会信用代码"},
        {"amount", "金额"}, {"date", "日期"}};
    auto it = labels.find(key);
    return it == labels.end() ? "其他" : it->second;
}

// A missing or unrecognised kind becomes empty prose. Table columns are copied from the template
// so the header exists before any row.
json emptyContent(const json& templateSection) {
    const auto kind = textOf(member(templateSection, "kind"));
    if (kind == "list") return {{"kind", "list"}, {"items", json::array()}};
    if (kind == "table") {
        json columns = member(templateSection, "columns").is_array() ? templateSection["columns"] : json::array();
        return {{"kind", "table"}, {"columns", columns}, {"rows", json::array()}};
    }
    if (kind == "form-fields") {
        json groups = json::array();
        if (member(templateSection, "groups").is_array()) {
            for (const auto& g : templateSection["groups"]) {
                // One entry of the first variant, so the editor has fields to fill.
                json entries = json::array();
                const auto& variants = member(g, "variants");
                // The variant used is whichever comes first when iterating the object; a group
                // without variants starts with no entries.
                if (variants.is_object() && !variants.empty()) {
                    auto first = variants.begin();
                    entries.push_back({{"variant", first.key()}, {"fields", fieldsOf(member(first.value(), "fields"))}});
                }
                groups.push_back({{"key", member(g, "key")}, {"entries", entries}});
            }
        }
        return {{"kind", "form-fields"}, {"fields", fieldsOf(member(templateSection, "fields"))}, {"groups", groups}};
    }
    return {{"kind", "prose"}, {"text", ""}};
}

// The section reads as passed without validateSection having been run on it.
json skeletonSection(const json& templateSection) {
    return {{"key", member(templateSection, "key")},
            {"title", member(templateSection, "title")},
            {"content", emptyContent(templateSection)},
            {"locked", false},
            {"validation", "passed"},
            {"validationIssues", json::array()},
            {"sourceIds", json::array()},
            {"generatedBy", nullptr},
            {"narrativeOverride", nullptr}};
}

json skeletonSections(const json& definition) {
    json sections = json::array();
    if (member(definition, "sections").is_array()) {
        for (const auto& s : definition["sections"]) sections.push_back(skeletonSection(s));
    }
    return sections;
}

// An empty expectedKind accepts any known kind. Each shape rejects members beyond its own, so
// {kind: "prose", text: "", items: []} fails on items.
std::optional<std::string> contentProblem(const json& content, std::string_view expectedKind) {
    if (!content.is_object()) return "内容格式不正确";
    const auto kind = textOf(member(content, "kind"));
    if (kind.empty()) return "内容缺少「kind」";
    if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) return "不认识的内容类型「" + kind + "」";
    if (!expectedKind.empty() && kind != expectedKind) {
        return "内容类型应为「" + std::string(expectedKind) + "」，收到「" + kind + "」";
    }
    auto allowOnly = [&](std::initializer_list<const char*> names) -> std::optional<std::string> {
        for (auto it = content.begin(); it != content.end(); ++it) {
            if (std::none_of(names.begin(), names.end(), [&](const char* n) { return it.key() == n; })) {
                return "内容不认识的成员「" + it.key() + "」";
            }
        }
        return std::nullopt;
    };
    auto textList = [](const json& list) {
        return list.is_array() && std::all_of(list.begin(), list.end(), [](const json& v) { return v.is_string(); });
    };
    if (kind == "prose") {
        if (!member(content, "text").is_string()) return "正文「text」应为文字";
        return allowOnly({"kind", "text"});
    }
    if (kind == "list") {
        if (!textList(member(content, "items"))) return "列表「items」应为文字列表";
        return allowOnly({"kind", "items"});
    }
    if (kind == "table") {
        if (!textList(member(content, "columns"))) return "表格「columns」应为文字列表";
        const auto& rows = member(content, "rows");
        if (!rows.is_array() || !std::all_of(rows.begin(), rows.end(), textList)) return "表格「rows」应为文字列表的列表";
        return allowOnly({"kind", "columns", "rows"});
    }
    // Any remaining kind is checked as form fields: fields must be a valid list, and groups may be
    // absent, but when present each group needs a string key and an entries array whose entries
    // name a variant.
    if (auto problem = fieldListProblem(member(content, "fields"))) return problem;
    const auto& groups = member(content, "groups");
    if (!groups.is_null()) {
        if (!groups.is_array()) return "分组「groups」格式不正确";
        for (const auto& g : groups) {
            if (!g.is_object() || !member(g, "key").is_string() || !member(g, "entries").is_array()) {
                return "每个分组都要有「key」和「entries」";
            }
            for (const auto& e : g["entries"]) {
                if (!e.is_object() || !member(e, "variant").is_string()) return "分组条目缺少「variant」";
                if (auto problem = fieldListProblem(member(e, "fields"))) return problem;
            }
        }
    }
    return allowOnly({"kind", "fields", "groups"});
}

// Empty when no visited text has a non-blank character, e.g. a table with no rows, a list of blank
// items, a form with only null values, or content of unknown kind.
bool contentIsEmpty(const json& content) {
    bool empty = true;
    eachText(content, [&](const std::string& t) {
        if (!isBlank(t)) empty = false;
    });
    return empty;
}

std::vector<std::string> placeholders(const json& content) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    eachText(content, [&](const std::string& t) { collectPlaceholders(t, out, seen); });
    return out;
}

// Issues are rebuilt on every call, one warning per distinct placeholder, so earlier issues are
// replaced rather than added to; the section fails only if some issue has severity error.
void validateSection(json& section) {
    json issues = json::array();
    for (const auto& name : placeholders(member(section, "content"))) {
        issues.push_back({{"code", "PLACEHOLDER_PRESENT"},
                          {"message", name.empty() ? "【待补】" : "【待补：" + name + "】"},
                          {"severity", "warning"}});
    }
    bool failed = std::any_of(issues.begin(), issues.end(), [](const json& i) { return i["severity"] == "error"; });
    section["validationIssues"] = issues;
    section["validation"] = failed ? "failed" : "passed";
}

// Gives one line per entry: list items in order, table rows with tab-separated cells, and filled
// fields as label：value, with group entries listed without their group title. Prose comes back
// untouched.
std::string contentText(const json& content, const json& templateSection) {
    const auto kind = textOf(member(content, "kind"));
    std::string out;
    auto line = [&](const std::string& l) {
        if (!out.empty()) out += "\n";
        out += l;
    };
    if (kind == "prose") return textOf(member(content, "text"));
    if (kind == "list") {
        for (const auto& item : member(content, "items")) line(textOf(item));
        return out;
    }
    if (kind == "table") {
        for (const auto& row : member(content, "rows")) {
            std::string cells;
            bool any = false;
            for (std::size_t i = 0; i < row.size(); ++i) {
                auto t = textOf(row[i]);
                any = any || !isBlank(t);
                cells += (i ? "\t" : "") + t;
            }
            // A row whose cells are all blank is left out, e.g. ["", " "] adds nothing.
            if (any) line(cells);
        }
        return out;
    }
    Labels labels(templateSection);
    auto fieldLines = [&](const json& fields) {
        if (!fields.is_array()) return;
        for (const auto& f : fields) {
            if (hasValue(member(f, "value"))) line(labels.field(textOf(member(f, "key"))) + "：" + valueText(f["value"]));
        }
    };
    fieldLines(member(content, "fields"));
    if (member(content, "groups").is_array()) {
        for (const auto& g : content["groups"]) {
            for (const auto& e : member(g, "entries")) fieldLines(member(e, "fields"));
        }
    }
    return out;
}

// Removes bracketed references made of L, C or M plus digits, optionally followed by #S and
// digits, and separated by ASCII or full-width commas: "见[L1#S2，C3]。" becomes "见。", while "[L]" or
// "[X1]" stay.
std::string withoutMarkers(std::string_view text) {
    static const std::regex marker(R"(\[(?:[LCM]\d+(?:#S\d+)?)(?:[,，]\s*[LCM]\d+(?:#S\d+)?)*\])");
    return std::regex_replace(std::string(text), marker, "");
}

namespace {

// The shared empty object lets a section with no matching template entry still render, with
// fallback labels.
const json& templateSectionFor(const json& definition, const std::string& key) {
    static const json kNone = json::object();
    const auto& list = member(definition, "sections");
    if (!list.is_array()) return kNone;
    for (const auto& s : list) {
        if (textOf(member(s, "key")) == key) return s;
    }
    return kNone;
}

std::string escapeMarkdown(const std::string& text) {
    // Lines that would read as Markdown syntax (headings, lists, tables) are kept as text.
    std::string out;
    std::size_t start = 0;
    // Splits on newlines and rebuilds with the same separators, so a trailing newline survives as
    // a final empty line; a line starting with #, >, |, -, * or + gets a leading backslash.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        std::string l = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!l.empty() && (l[0] == '#' || l[0] == '>' || l[0] == '|' || l[0] == '-' || l[0] == '*' || l[0] == '+')) {
            l = "\\" + l;
        }
        out += l;
        if (end == std::string::npos) break;
        out += "\n";
        start = end + 1;
    }
    return out;
}

// Pipes are escaped and newlines become <br>, so "a|b\nc" is written as "a\|b<br>c" and stays
// inside one cell.
std::string tableCell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += "\\|";
        else if (c == '\n') out += "<br>";
        else out += c;
    }
    return out;
}

}  // namespace

// Each section with non-empty content becomes a block under its title, and blocks are joined by a
// blank line; empty sections are dropped along with their heading. Reference markers are stripped
// from the text before it is written.
std::string documentMarkdown(const std::string& title, const json& sections, const json& definition) {
    (void)title;  // exports set the title themselves; the Markdown holds the body
    std::vector<std::string> blocks;
    for (const auto& section : sections) {
        const auto& content = member(section, "content");
        if (contentIsEmpty(content)) continue;
        const auto key = textOf(member(section, "key"));
        const auto sectionTitle = textOf(member(section, "title"));
        const auto& templateSection = templateSectionFor(definition, key);
        const auto kind = textOf(member(content, "kind"));
        Labels labels(templateSection);
        std::string block;
        if (kind == "prose") {
            // escapeMarkdown keeps a line such as "- 事实" as text instead of turning it into a list
            // item.
            block = "## " + sectionTitle + "\n\n" + escapeMarkdown(withoutMarkers(textOf(content["text"])));
        } else if (kind == "list") {
            block = "## " + sectionTitle + "\n";
            // Numbering counts only non-blank items, so ["甲", "", "乙"] becomes "1. 甲" and "2. 乙".
            int n = 0;
            for (const auto& item : content["items"]) {
                auto t = withoutMarkers(textOf(item));
                if (isBlank(t)) continue;
                block += "\n" + std::to_string(++n) + ". " + t;
            }
        } else if (kind == "table") {
            const auto& columns = content["columns"];
            block = "## " + sectionTitle + "\n\n|";
            for (const auto& c : columns) block += " " + tableCell(textOf(c)) + " |";
            block += "\n|";
            for (std::size_t i = 0; i < columns.size(); ++i) block += " --- |";
            for (const auto& row : content["rows"]) {
                if (contentIsEmpty({{"kind", "table"}, {"rows", json::array({row})}})) continue;
                block += "\n|";
                // Each row is cut or padded to the column count, so with three columns a two-cell
                // row gets an empty third cell.
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    block += " " + tableCell(withoutMarkers(i < row.size() ? textOf(row[i]) : "")) + " |";
                }
            }
        } else if (key == "court") {
            // The addressee in the court's layout: "此致" and the court on the next line.
            block = sectionTitle;
            for (const auto& f : member(content, "fields")) {
                if (hasValue(member(f, "value"))) block += "\n\n" + valueText(f["value"]);
            }
        } else {
            std::vector<std::string> lines;
            for (const auto& f : member(content, "fields")) {
                if (!hasValue(member(f, "value"))) continue;
                auto fieldKey = textOf(member(f, "key"));
                auto value = valueText(f["value"]);
                // Only the field keyed date is reformatted: "2024-03-05" prints as "日期：2024年3月5日"
                // when the template gives no label for date.
                lines.push_back(labels.field(fieldKey) + "：" + (fieldKey == "date" ? dateText(value) : value));
            }
            if (member(content, "groups").is_array()) {
                for (const auto& g : content["groups"]) {
                    auto groupTitle = labels.groups.count(textOf(member(g, "key"))) ? labels.groups[textOf(g["key"])] : sectionTitle;
                    for (const auto& e : member(g, "entries")) {
                        auto entry = entryLine(member(e, "fields"), labels);
                        // Each entry becomes one sentence, e.g. "原告：张三，男。" under a group titled
                        // 原告; a group key the template lacks uses the section title instead.
                        if (!entry.empty()) lines.push_back(groupTitle + "：" + entry + "。");
                    }
                }
            }
            for (std::size_t i = 0; i < lines.size(); ++i) block += (i ? "\n\n" : "") + escapeMarkdown(withoutMarkers(lines[i]));
        }
        blocks.push_back(block);
    }
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) out += (i ? "\n\n" : "") + blocks[i];
    // The trailing newline is added only when something was written, so a document with no content
    // gives an empty string.
    return out + (out.empty() ? "" : "\n");
}

}  // namespace tavio::documents
