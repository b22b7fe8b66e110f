/*
 * Tests the digest helpers against fixed answers: SHA-256 hex output, base64 round trips, the
 * exact error text for malformed base64, and the shape and uniqueness of random version-4 UUIDs.
 */
#include "core/digest.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace tavio::core {
namespace {

TEST(Sha256, MatchesKnownDigests) {
    // These are the standard SHA-256 test vectors for the empty string and "abc".
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Base64, EncodesWithPaddingAndDecodesBack) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Inputs of zero to three bytes cover every padding length, and the last pair uses the '+' and
    // '/' digits and a zero byte.
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\xFB\xFF\x00", 3), "+/8A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        auto decoded = base64Decode(c.text);
        ASSERT_TRUE(decoded.ok()) << decoded.message();
        EXPECT_EQ(*decoded, c.bytes);
    }
}

TEST(Base64, RefusesTextThatIsNotStandardPaddedBase64) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // Positions count from 1. In "Zh==" the single output byte takes only the top two bits of 'h'
    // (value 33, binary 100001), and the leftover bits 0001 are not zero. "Zg==" is accepted
    // because 'g' is 32, binary 100000.
    const Case cases[] = {
        {"Zm9v!", "第 5 个字符不是 base64 字符"},
        {"Zm9v-_==", "第 5 个字符不是 base64 字符"},  // the URL alphabet is not standard
        {"Zg", "长度不是 4 的倍数"},                   // padding is required
        {"Zg===", "长度不是 4 的倍数"},
        {"Z===", "填充符“=”过多"},
        {"Zm=v", "第 3 个字符不是 base64 字符"},
        {"Zh==", "末尾的编码不规范"},  // leftover bits must be zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto decoded = base64Decode(c.text);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.message(), c.problem);
    }
}

TEST(UuidV4, IsRandomLowerCaseVersion4) {
    // The third group must start with the version digit 4 and the fourth with a variant digit 8,
    // 9, a or b; 200 draws with no repeat show the values differ.
    const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = newUuidV4();
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace tavio::core
