#include "core/text.hpp"

#include <gtest/gtest.h>

namespace tavio::text {
namespace {

TEST(LossyUtf8, ReplacesEachIllFormedSequenceOnce) {
    struct Case {
        const char* label;
        std::string input;
        std::string expected;
    };
    const std::string kReplacement = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"valid Chinese", "证据目录.pdf", "证据目录.pdf"},
        {"stray continuation byte", "a\x80z", "a" + kReplacement + "z"},
        {"invalid lead byte", "\xFF\xFE.pdf", kReplacement + kReplacement + ".pdf"},
        {"truncated three-byte sequence", "\xE8\xAF", kReplacement},
        {"truncated then ASCII", "\xE8\xAF" "a", kReplacement + "a"},
        {"overlong slash", "\xC0\xAF", kReplacement + kReplacement},
        {"surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(lossyUtf8(c.input), c.expected);
        EXPECT_EQ(isValidUtf8(c.input), c.input == c.expected);
        EXPECT_TRUE(isValidUtf8(lossyUtf8(c.input)));
    }
}

TEST(TrimWhiteSpace, RemovesUnicodeSpaceAtBothEndsOnly) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"  甲公司 一审 \t\n", "甲公司 一审"},
        {"\xE3\x80\x80甲公司\xE3\x80\x80", "甲公司"},  // ideographic space U+3000
        {"\xC2\xA0x\xC2\xA0", "x"},                  // no-break space
        {"   ", ""},
        {"案", "案"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(trimWhiteSpace(c.input), c.expected);
    }
}

TEST(CharCount, CountsCodePointsNotBytes) {
    EXPECT_EQ(charCount("乙某盗窃案"), 5u);
    EXPECT_EQ(charCount("2024年"), 5u);
    EXPECT_EQ(charCount(""), 0u);
}

}  // namespace
}  // namespace tavio::text
