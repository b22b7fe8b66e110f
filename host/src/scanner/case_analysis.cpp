#include "scanner/case_analysis.hpp"

#include <algorithm>
#include <array>

#include "core/digest.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "scanner/folder_names.hpp"
#include "scanner/recognised_files.hpp"

namespace tavio::scanner {

namespace {

struct KeywordRule {
    std::initializer_list<std::string_view> words;
    std::string_view result;
};

const std::array<KeywordRule, 3> kRoleRules = {{
    {{"刑事", "辩护", "看守所", "起诉书", "拘留", "会见笔录"}, "刑事辩护"},
    {{"答辩状", "被告", "应诉", "反诉"}, "被告代理"},
    {{"起诉状", "原告", "诉讼请求"}, "原告代理"},
}};

const std::array<KeywordRule, 9> kStageRules = {{
    {{"执行", "财产线索", "终本"}, "执行"},
    {{"再审", "审判监督"}, "再审"},
    {{"二审", "上诉状", "上诉人"}, "二审"},
    {{"审查起诉", "起诉意见书"}, "审查起诉"},
    {{"侦查", "拘留", "逮捕", "看守所"}, "侦查"},
    {{"一审", "开庭", "庭审", "传票"}, "一审"},
    {{"举证通知", "举证期限"}, "举证期"},
    {{"仲裁", "仲裁庭"}, "仲裁"},
    {{"立案", "受理通知"}, "立案"},
}};

constexpr std::array<std::string_view, 7> kCaseFeatureWords = {
    "案", "纠纷", "诉", "仲裁", "执行", "辩护", "法律援助",
};

constexpr std::array<std::string_view, 8> kTypicalDocuments = {
    "起诉状", "答辩状", "代理词", "判决书", "裁定书", "证据目录", "受理通知", "会见笔录",
};

constexpr std::string_view kUndeterminedRole = "待确认";
constexpr std::string_view kDefaultStage = "材料整理";
constexpr std::size_t kSampleFileCount = 5;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

template <class Words>
bool contains_any(std::string_view text, const Words& words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return contains(text, w); });
}

template <std::size_t N>
std::string_view first_matching_rule(std::string_view text, const std::array<KeywordRule, N>& rules,
                                     std::string_view fallback) {
    for (const auto& rule : rules) {
        if (contains_any(text, rule.words)) return rule.result;
    }
    return fallback;
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool is_leading_noise(char32_t c) {
    return is_ascii_digit(c) || c == U' ' || c == U'(' || c == U'-' || c == U'.' || c == U'_' || c == U'（' ||
           c == U'、';
}

bool is_trailing_noise(char32_t c) { return c == U' ' || c == U'）' || c == U')'; }

// Byte offsets of the code points of well-formed UTF-8 text, with the text's end last.
std::vector<std::size_t> code_point_offsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    for (std::size_t pos = 0; pos < text.size();) {
        offsets.push_back(pos);
        std::size_t length = 1;
        text::code_point_at(text, pos, &length);
        pos += length;
    }
    offsets.push_back(text.size());
    return offsets;
}

}  // namespace

FolderSummary summarise_folder(const std::filesystem::path& folder) {
    FolderSummary summary;
    walk_recognised_files(folder, [&](const RecognisedFile& file) {
        const std::string name = text::lossy_utf8(file.entry.name);
        ++summary.file_count;
        summary.total_bytes += static_cast<std::uint64_t>(file.info.st_size);
        if (const auto modified = modified_seconds(file.info)) {
            summary.latest_modified = std::max(summary.latest_modified.value_or(*modified), *modified);
        }
        if (summary.sample_files.size() < kSampleFileCount) summary.sample_files.push_back(name);
        if (!summary.joined_names.empty()) summary.joined_names.push_back(' ');
        summary.joined_names.append(name);
    });
    return summary;
}

std::string_view infer_role(std::string_view text) {
    return first_matching_rule(text, kRoleRules, kUndeterminedRole);
}

std::string_view infer_stage(std::string_view text) {
    return first_matching_rule(text, kStageRules, kDefaultStage);
}

std::string candidate_folder_name(const std::filesystem::path& folder) {
    const auto raw = core::last_component(folder);
    if (!raw || !text::is_valid_utf8(*raw)) return "未命名案件";
    const auto trimmed = text::trim_white_space(*raw);
    if (trimmed.empty()) return "未命名案件";
    return std::string(trimmed);
}

std::string suggest_case_name(std::string_view folder_name) {
    const std::string_view name = text::trim_white_space(folder_name);
    if (contains_court_case_code(name)) return std::string(name);
    const auto offsets = code_point_offsets(name);
    std::size_t first = 0;
    std::size_t last = offsets.size() - 1;  // index of the end offset
    while (first < last && is_leading_noise(text::code_point_at(name, offsets[first], nullptr))) ++first;
    while (last > first && is_trailing_noise(text::code_point_at(name, offsets[last - 1], nullptr))) --last;
    return std::string(name.substr(offsets[first], offsets[last] - offsets[first]));
}

std::optional<std::string> find_case_number(std::string_view folder_name) {
    const auto offsets = code_point_offsets(folder_name);
    const std::size_t count = offsets.size() - 1;
    const auto at = [&](std::size_t i) { return text::code_point_at(folder_name, offsets[i], nullptr); };
    for (std::size_t i = 0; i < count; ++i) {
        if (at(i) != U'(' && at(i) != U'（') continue;
        if (i + 4 >= count) continue;
        bool four_digits = true;
        for (std::size_t k = 1; k <= 4; ++k) four_digits = four_digits && is_ascii_digit(at(i + k));
        if (!four_digits) continue;
        for (std::size_t j = i + 1; j < count; ++j) {
            if (at(j) != U'号') continue;
            const auto candidate = folder_name.substr(offsets[i], offsets[j + 1] - offsets[i]);
            if (contains_court_case_code(candidate)) return std::string(candidate);
            break;  // only the first 号 after this parenthesis counts
        }
    }
    return std::nullopt;
}

Assessment assess(std::string_view folder_name, std::string_view text, std::string_view role,
                  std::string_view stage, std::uint64_t file_count) {
    Assessment a;
    if (contains_court_case_code(folder_name)) {
        a.score = 46;
        a.reasons.emplace_back("目录名包含法院案号");
    } else {
        a.score = 28;
    }
    if (contains_any(folder_name, kCaseFeatureWords)) {
        a.score += 14;
        a.reasons.emplace_back("目录名包含常见案件特征");
    }
    if (contains_any(text, kTypicalDocuments)) {
        a.score += 22;
        a.reasons.emplace_back("识别到典型法律文书");
    }
    if (role != kUndeterminedRole) {
        a.score += 16;
        a.reasons.push_back("根据文件线索推断为" + std::string(role));
    }
    if (stage != kDefaultStage) {
        a.score += 12;
        a.reasons.push_back("识别到" + std::string(stage) + "阶段材料");
    }
    if (file_count > 4) {
        a.score += 8;
        a.reasons.push_back("目录内包含" + std::to_string(file_count) + "份有效文件");
    }
    if (a.reasons.empty()) a.reasons.emplace_back("仅根据目录结构识别，建议人工确认");
    return a;
}

std::optional<CaseCandidate> candidate_from_directory(const std::filesystem::path& folder,
                                                      const std::vector<std::string>& scan_reasons) {
    const std::string folder_name = candidate_folder_name(folder);
    FolderSummary summary = summarise_folder(folder);
    if (summary.file_count == 0) return std::nullopt;

    const std::string text = folder_name + " " + summary.joined_names;
    const std::string_view role = infer_role(text);
    const std::string_view stage = infer_stage(text);
    Assessment assessment = assess(folder_name, text, role, stage, summary.file_count);

    CaseCandidate c;
    c.id = core::new_uuid_v4();
    c.source_path = core::path_text(folder);
    c.folder_name = folder_name;
    c.suggested_name = suggest_case_name(folder_name);
    c.case_number = find_case_number(folder_name);
    c.role = role;
    c.stage = stage;
    c.file_count = summary.file_count;
    c.total_bytes = summary.total_bytes;
    c.latest_modified = summary.latest_modified;
    c.sample_files = std::move(summary.sample_files);
    c.confidence = std::min(assessment.score, 96);
    c.status = assessment.score >= 78 ? "ready" : assessment.score >= 50 ? "review" : "excluded";
    c.selected = assessment.score >= 50;
    c.reasons = scan_reasons;
    c.reasons.insert(c.reasons.end(), assessment.reasons.begin(), assessment.reasons.end());
    return c;
}

}  // namespace tavio::scanner
