/*
 * Tests the UTF-8 text helpers: lossy repair, a reversible mapping of arbitrary bytes into valid
 * text, Unicode-aware trimming, and counting code points.
 */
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
    // Each ill-formed piece gets one replacement. The truncated "\xE8\xAF" is a single piece, but
    // C0 can never start a sequence and A0 may not follow ED, so those bytes are replaced one by
    // one.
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
        // Input is valid exactly when the repair leaves it unchanged, and every repaired output
        // must be valid.
        EXPECT_EQ(isValidUtf8(c.input), c.input == c.expected);
        EXPECT_TRUE(isValidUtf8(lossyUtf8(c.input)));
    }
}

TEST(BytesAsText, ReadsBackByteForByteAndLeavesUtf8Alone) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Each byte that is not part of valid UTF-8 becomes U+F700 plus its value, so 0xBA becomes
    // U+F7BA and 0xFF becomes U+F7FF; textAsBytes undoes this exactly.
    const Case cases[] = {
        {"合同.pdf", "合同.pdf"},
        {"\xBA\xCF.pdf", "\xEF\x9E\xBA\xEF\x9F\x8F.pdf"},  // GBK bytes become U+F7BA U+F7CF
        {"a\xFF", "a\xEF\x9F\xBF"},
        // A real U+F780 is escaped byte by byte, so it cannot be mistaken for an escape.
        {"\xEF\x9E\x80", "\xEF\x9F\xAF\xEF\x9E\x9E\xEF\x9E\x80"},
        {"\xE5\x90", "\xEF\x9F\xA5\xEF\x9E\x90"},  // a cut-off character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bytesAsText(c.bytes), c.text);
        EXPECT_TRUE(isValidUtf8(bytesAsText(c.bytes)));
        EXPECT_EQ(textAsBytes(bytesAsText(c.bytes)), c.bytes);
    }
}

TEST(TrimWhiteSpace, RemovesUnicodeSpaceAtBothEndsOnly) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // Only the ends are trimmed: the space inside the first name stays, and a string made only of
    // spaces becomes empty.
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
    // "2024年" is seven bytes but five code points.
    EXPECT_EQ(charCount("2024年"), 5u);
    EXPECT_EQ(charCount(""), 0u);
}

}  // namespace
}  // namespace tavio::text
