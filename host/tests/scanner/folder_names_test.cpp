/*
 * Table tests for the name rules the scanner applies to folders: which folders are skipped, which
 * start with a year, which look like a single case and which group cases together.
 */
#include "scanner/folder_names.hpp"

#include <gtest/gtest.h>

namespace tavio::scanner {
namespace {

TEST(IsIgnoredDirectory, HiddenToolAndCacheFolders) {
    struct Case {
        const char* name;
        bool ignored;
    };
    // Only whole names match: node_modules2 and 缓存文件 are not ignored, while node_modules matches
    // in any letter case. The empty name is not ignored.
    const Case cases[] = {
        {".git", true},      {".hidden", true},       {"node_modules", true}, {"Node_Modules", true},
        {"__MACOSX", true},  {"临时文件", true},      {"缓存", true},         {"", false},
        {"证据", false},     {"node_modules2", false}, {"缓存文件", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isIgnoredDirectory(c.name), c.ignored);
    }
}

TEST(IsYearPrefixed, FourDigitsBeginningWith20) {
    struct Case {
        const char* name;
        bool year;
    };
    // The first four characters must be digits starting with 20. So 1999年, the three-character 202
    // and 20a4 fail, and a year later in the name does not count.
    const Case cases[] = {
        {"2023", true}, {"2024年结案", true}, {"2019-甲公司", true}, {"1999年", false},
        {"202", false}, {"20a4", false},      {"甲2024", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isYearPrefixed(c.name), c.year);
    }
}

TEST(HasCaseNameSignal, TellsCasesFromGroups) {
    struct Case {
        const char* name;
        bool signal;
    };
    // Lengths are counted in characters, not UTF-8 bytes, so 甲诉乙案 and 甲诉乙 differ by one character
    // although each is three bytes.
    const Case cases[] = {
        {"（2024）沪0101民初123号", true},  // a court code beats everything
        {"2024民初5号", true},              // even with a year prefix
        {"2023民事纠纷", false},            // year-prefixed, no code
        {"甲公司诉乙公司合同纠纷", true},
        {"丙某涉嫌诈骗", true},
        {"甲诉乙案", true},                 // four characters ending with 案
        {"甲诉乙", false},                  // 诉 needs five characters
        {"民事起诉状模板", false},
        {"甲公司仲裁", true},
        {"甲公司仲裁案件", false},
        {"乙某盗窃案", true},
        {"盗窃案", false},                  // three characters
        {"在办案件", false},
        {"客户资料", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasCaseNameSignal(c.name), c.signal);
    }
}

TEST(IsGroupingFolder, ShortNamesWithAGroupingWord) {
    EXPECT_TRUE(isGroupingFolder("已结案件"));
    EXPECT_TRUE(isGroupingFolder("2023归档"));
    // Eight characters pass and ten fail, so the length limit lies between them.
    EXPECT_TRUE(isGroupingFolder("客户资料归档整理"));      // eight characters
    EXPECT_FALSE(isGroupingFolder("客户资料归档整理清单"));  // ten characters
    EXPECT_FALSE(isGroupingFolder("证据"));
}

}  // namespace
}  // namespace tavio::scanner
