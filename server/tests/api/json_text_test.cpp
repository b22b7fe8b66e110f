// JSON written straight into text: what a JSON parser reads back is what was written, commas
// fall between members and items at every depth, and bytes that are not UTF-8 never reach
// the answer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/json_text.hpp"

namespace {

using nlohmann::json;
using tavio::api::JsonText;

TEST(JsonText, TextReadsBackAsWrittenAndBrokenBytesBecomeReplacementCharacters) {
    struct Case {
        std::string written, read;
    } cases[] = {
        {"张三诉李四买卖合同纠纷", "张三诉李四买卖合同纠纷"},
        {"引号\" 反斜杠\\ 斜杠/", "引号\" 反斜杠\\ 斜杠/"},
        {"换行\n回车\r制表\t退格\b换页\f", "换行\n回车\r制表\t退格\b换页\f"},
        {std::string("NUL\0 与 \x1f", 10), std::string("NUL\0 与 \x1f", 10)},
        {"😀 四字节", "😀 四字节"},
        {"断\xE5\xBC字", "断\uFFFD\uFFFD字"},               // a sequence cut short
        {"\xC0\xAF 过长", "\uFFFD\uFFFD 过长"},             // an overlong "/"
        {"\xED\xA0\x80 代理", "\uFFFD\uFFFD\uFFFD 代理"},   // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"末尾\xE4", "末尾\uFFFD"},
    };
    for (const auto& c : cases) {
        JsonText out;
        out.open('[').text(c.written).close();
        auto text = out.take();
        auto parsed = json::parse(text, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << text;
        EXPECT_EQ(parsed[0].get<std::string>(), c.read) << text;
    }
}

TEST(JsonText, MembersAndItemsAreSeparatedAtEveryDepth) {
    JsonText out;
    out.open('{').key("total").number(-2).key("empty").open('[').close().key("records").open('[');
    out.open('{').key("id").text("a").key("small").boolean(true).key("cause").null().close();
    out.open('{').key("id").text("b").key("small").boolean(false).close();
    out.close().key("last").open('{').close().close();
    auto parsed = json::parse(out.take(), nullptr, false);
    EXPECT_EQ(parsed, json::parse(R"({"total": -2, "empty": [], "records": [{"id": "a", "small": true, "cause": null},
                                      {"id": "b", "small": false}], "last": {}})"));
}

}  // namespace
