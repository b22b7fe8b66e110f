/*
 * Tests folder names given as UTF-8 text for ignored tool folders, year prefixes, grouping words
 * and the signs of a single case. Each test is a prefix, suffix or substring match against fixed
 * word lists.
 */
#include "scanner/folder_names.hpp"

#include <array>

#include "core/text.hpp"

namespace tavio::scanner {

namespace {

constexpr std::array<std::string_view, 8> kIgnoredFolders = {
    ".git", ".svn", ".idea", ".vscode", "node_modules", "__macosx", "临时文件", "缓存",
};

constexpr std::array<std::string_view, 14> kGroupingWords = {
    "案件", "在办案件", "已结案件", "代理案件", "结案", "归档", "档案",
    "案卷", "客户", "客户资料", "顾问单位", "常年顾问", "工作文件", "项目资料",
};

constexpr std::array<std::string_view, 11> kCourtCaseCodes = {
    "民初", "民终", "刑初", "刑终", "行初", "行终", "民申", "执字", "执恢", "仲字", "破字",
};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool isIgnoredDirectory(std::string_view name) {
    if (name.empty()) return false;
    // A name starting with a dot is ignored before the list is consulted. The list is compared in
    // ASCII lower case, so "__MACOSX" matches.
    if (name.front() == '.') return true;
    const std::string lower = text::asciiLower(name);
    for (auto ignored : kIgnoredFolders) {
        if (lower == ignored) return true;
    }
    return false;
}

bool isYearPrefixed(std::string_view name) {
    if (name.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    // Bytes are tested, not characters: "2023年" passes, while "1999" and "202" fail.
    return name[0] == '2' && name[1] == '0';
}

bool isGroupingFolder(std::string_view name) {
    if (text::charCount(name) > 8) return false;
    for (auto word : kGroupingWords) {
        if (contains(name, word)) return true;
    }
    return false;
}

bool containsCourtCaseCode(std::string_view text) {
    for (auto code : kCourtCaseCodes) {
        if (contains(text, code)) return true;
    }
    return false;
}

bool hasCaseNameSignal(std::string_view name) {
    const std::size_t n = text::charCount(name);
    // A court code wins even over a year prefix: "2023民初123号" signals a case, while "2023年张三诉李四"
    // does not.
    if (containsCourtCaseCode(name)) return true;
    if (isYearPrefixed(name)) return false;
    if (contains(name, "纠纷") || contains(name, "涉嫌")) return true;
    // Lengths are character counts: "张三诉李四" has five characters and signals a case, while "某某案"
    // has three and does not.
    if (n >= 5 && contains(name, "诉") && !contains(name, "模板")) return true;
    if (n >= 4 && contains(name, "仲裁") && !contains(name, "案件")) return true;
    return n >= 4 && endsWith(name, "案");
}

}  // namespace tavio::scanner
