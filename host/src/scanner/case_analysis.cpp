/*
 * Builds a CaseCandidate for one folder from keyword matches on its name and its recognised files'
 * names; file contents are never opened. summariseFolder walks the folder once and collects
 * counts, sizes, the newest modification time, sample names and every name joined. inferRole and
 * inferStage pick a label from that joined text, and assess turns the matches into a score and
 * reasons. candidateFromDirectory runs these in order and maps the score to confidence, status and
 * selection.
 */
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

// A set of trigger words and the label returned when any of them appears. Matching is plain
// substring search on UTF-8, which cannot match in the middle of a character.
struct KeywordRule {
    std::initializer_list<std::string_view> words;
    std::string_view result;
};

// Order matters, because the first matching rule wins. "拘留" would signal the criminal role even in
// a text that also says "被告".
const std::array<KeywordRule, 3> kRoleRules = {{
    {{"刑事", "辩护", "看守所", "起诉书", "拘留", "会见笔录"}, "刑事辩护"},
    {{"答辩状", "被告", "应诉", "反诉"}, "被告代理"},
    {{"起诉状", "原告", "诉讼请求"}, "原告代理"},
}};

// Checked top to bottom. A folder whose names contain both "执行" and "一审" is labelled "执行", since
// the enforcement rule precedes the first-instance one.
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
bool containsAny(std::string_view text, const Words& words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return contains(text, w); });
}

template <std::size_t N>
std::string_view firstMatchingRule(std::string_view text, const std::array<KeywordRule, N>& rules,
                                   std::string_view fallback) {
    for (const auto& rule : rules) {
        if (containsAny(text, rule.words)) return rule.result;
    }
    return fallback;
}

bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Characters stripped from the front of a suggested name: numbering digits, separators and opening
// brackets, both ASCII and full-width.
bool isLeadingNoise(char32_t c) {
    return isAsciiDigit(c) || c == U' ' || c == U'(' || c == U'-' || c == U'.' || c == U'_' || c == U'（' ||
           c == U'、';
}

bool isTrailingNoise(char32_t c) { return c == U' ' || c == U'）' || c == U')'; }

// Byte offsets of the code points of well-formed UTF-8 text, with the text's end last.
std::vector<std::size_t> codePointOffsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    // length starts at 1, so each step advances by at least one byte. For "案a" the offsets are 0,
    // 3, 4, the last being the end.
    for (std::size_t pos = 0; pos < text.size();) {
        offsets.push_back(pos);
        std::size_t length = 1;
        text::codePointAt(text, pos, &length);
        pos += length;
    }
    offsets.push_back(text.size());
    return offsets;
}

}  // namespace

// Each recognised file bumps the count and byte total. The first five names become samples, and
// every name is appended, space-separated, to joinedNames for keyword matching.
FolderSummary summariseFolder(const std::filesystem::path& folder) {
    FolderSummary summary;
    walkRecognisedFiles(folder, [&](const RecognisedFile& file) {
        const std::string name = text::lossyUtf8(file.entry.name);
        ++summary.fileCount;
        summary.totalBytes += static_cast<std::uint64_t>(file.info.st_size);
        if (const auto modified = modifiedSeconds(file.info)) {
            // value_or(*modified) makes the first timestamp compare against itself, so the first
            // file sets latestModified and later ones only raise it.
            summary.latestModified = std::max(summary.latestModified.value_or(*modified), *modified);
        }
        if (summary.sampleFiles.size() < kSampleFileCount) summary.sampleFiles.push_back(name);
        if (!summary.joinedNames.empty()) summary.joinedNames.push_back(' ');
        summary.joinedNames.append(name);
    });
    return summary;
}

std::string_view inferRole(std::string_view text) {
    return firstMatchingRule(text, kRoleRules, kUndeterminedRole);
}

std::string_view inferStage(std::string_view text) {
    return firstMatchingRule(text, kStageRules, kDefaultStage);
}

std::string candidateFolderName(const std::filesystem::path& folder) {
    const auto raw = core::lastComponent(folder);
    if (!raw || !text::isValidUtf8(*raw)) return "未命名案件";
    const auto trimmed = text::trimWhiteSpace(*raw);
    if (trimmed.empty()) return "未命名案件";
    return std::string(trimmed);
}

// Names containing a court case code are kept whole. Otherwise leading numbering and trailing
// brackets are trimmed by code point: "2-（张三借款纠纷）" becomes "张三借款纠纷". A name made only of noise,
// such as "2019", trims to empty.
std::string suggestCaseName(std::string_view folderName) {
    const std::string_view name = text::trimWhiteSpace(folderName);
    if (containsCourtCaseCode(name)) return std::string(name);
    const auto offsets = codePointOffsets(name);
    std::size_t first = 0;
    std::size_t last = offsets.size() - 1;  // index of the end offset
    while (first < last && isLeadingNoise(text::codePointAt(name, offsets[first], nullptr))) ++first;
    while (last > first && isTrailingNoise(text::codePointAt(name, offsets[last - 1], nullptr))) --last;
    return std::string(name.substr(offsets[first], offsets[last] - offsets[first]));
}

// Tries each opening parenthesis followed by four ASCII digits and cuts the text through the first
// "号" after it. "（2024）沪0101民初123号张三" yields "（2024）沪0101民初123号" when containsCourtCaseCode
// accepts that cut. Otherwise the search moves on to the next parenthesis.
std::optional<std::string> findCaseNumber(std::string_view folderName) {
    const auto offsets = codePointOffsets(folderName);
    const std::size_t count = offsets.size() - 1;
    const auto at = [&](std::size_t i) { return text::codePointAt(folderName, offsets[i], nullptr); };
    for (std::size_t i = 0; i < count; ++i) {
        if (at(i) != U'(' && at(i) != U'（') continue;
        // Ensures the four code points after the parenthesis exist before at(i + k) reads them.
        if (i + 4 >= count) continue;
        bool fourDigits = true;
        for (std::size_t k = 1; k <= 4; ++k) fourDigits = fourDigits && isAsciiDigit(at(i + k));
        if (!fourDigits) continue;
        for (std::size_t j = i + 1; j < count; ++j) {
            if (at(j) != U'号') continue;
            const auto candidate = folderName.substr(offsets[i], offsets[j + 1] - offsets[i]);
            if (containsCourtCaseCode(candidate)) return std::string(candidate);
            break;  // only the first 号 after this parenthesis counts
        }
    }
    return std::nullopt;
}

// The score adds to a base of 46 with a court code or 28 without. Then +14 for case words in the
// folder name, +22 for typical documents, +16 for a known role, +12 for a stage and +8 for more
// than four files. For example, 28 + 14 + 22 + 16 = 80.
Assessment assess(std::string_view folderName, std::string_view text, std::string_view role,
                  std::string_view stage, std::uint64_t fileCount) {
    Assessment a;
    if (containsCourtCaseCode(folderName)) {
        a.score = 46;
        a.reasons.emplace_back("目录名包含法院案号");
    } else {
        a.score = 28;
    }
    if (containsAny(folderName, kCaseFeatureWords)) {
        a.score += 14;
        a.reasons.emplace_back("目录名包含常见案件特征");
    }
    if (containsAny(text, kTypicalDocuments)) {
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
    if (fileCount > 4) {
        a.score += 8;
        a.reasons.push_back("目录内包含" + std::to_string(fileCount) + "份有效文件");
    }
    // Every assessment carries at least one reason, even when only the base score applied.
    if (a.reasons.empty()) a.reasons.emplace_back("仅根据目录结构识别，建议人工确认");
    return a;
}

std::optional<CaseCandidate> candidateFromDirectory(const std::filesystem::path& folder,
                                                    const std::vector<std::string>& scanReasons) {
    const std::string folderName = candidateFolderName(folder);
    FolderSummary summary = summariseFolder(folder);
    // A folder with no recognised file produces no candidate at all, rather than an excluded one.
    if (summary.fileCount == 0) return std::nullopt;

    const std::string text = folderName + " " + summary.joinedNames;
    const std::string_view role = inferRole(text);
    const std::string_view stage = inferStage(text);
    Assessment assessment = assess(folderName, text, role, stage, summary.fileCount);

    CaseCandidate c;
    c.id = core::newUuidV4();
    c.sourcePath = core::pathText(folder);
    c.folderName = folderName;
    c.suggestedName = suggestCaseName(folderName);
    // A name made only of what the suggestion strips (a folder named "2019") keeps the
    // folder's own name rather than proposing a case without one.
    if (c.suggestedName.empty()) c.suggestedName = folderName;
    c.caseNumber = findCaseNumber(folderName);
    c.role = role;
    c.stage = stage;
    c.fileCount = summary.fileCount;
    c.totalBytes = summary.totalBytes;
    c.latestModified = summary.latestModified;
    c.sampleFiles = std::move(summary.sampleFiles);
    // Confidence is capped at 96, while status uses the raw score, which can reach 118. The score
    // of 80 above is "ready" and selected, 50 to 77 is "review" and selected, and below 50 is
    // "excluded" and unselected.
    c.confidence = std::min(assessment.score, 96);
    c.status = assessment.score >= 78 ? "ready" : assessment.score >= 50 ? "review" : "excluded";
    c.selected = assessment.score >= 50;
    c.reasons = scanReasons;
    c.reasons.insert(c.reasons.end(), assessment.reasons.begin(), assessment.reasons.end());
    return c;
}

}  // namespace tavio::scanner
