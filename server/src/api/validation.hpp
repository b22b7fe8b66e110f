#pragma once
// Reading input at the boundary. BodyReader reads a JSON body and QueryReader a request's
// query; each reader records what is wrong with its member and finish() answers every
// problem at once as one VALIDATION_FAILED failure. Every problem carries the member's
// path (`field`) and a Chinese sentence naming the field by its label ("「名称」不能为空").
//
//   api::BodyReader in(call.object());
//   auto name = in.text({"name", "名称"}, {.minLength = 1, .maxLength = 60});
//   in.finish();

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_error.hpp"
#include "api/call.hpp"
#include "storage/paged_list.hpp"

namespace tavio::api {

// A member as the user knows it: its name in the body or query, and its Chinese label.
struct Field {
    std::string_view name;   // "pageSize"
    std::string_view label;  // "每页条数"
};

struct TextRule {
    std::size_t minLength = 0;     // in characters (code points), after trimming when trim is set
    std::size_t maxLength = 1000;  // in characters
    bool trim = true;
    // Line breaks and tabs allowed (notes, descriptions); other control characters never are.
    bool multiline = false;
};

// The sentences of validation problems, each naming the field by its label.
namespace says {
std::string required(std::string_view label);                         // 「名称」不能为空
std::string notText(std::string_view label);                          // 「名称」须为文字
std::string tooShort(std::string_view label, std::size_t min);       // 「密码」至少需要 8 个字符
std::string tooLong(std::string_view label, std::size_t max);         // 「名称」不能超过 60 个字符
std::string controlCharacters(std::string_view label);                // 「名称」不能包含控制字符
std::string notInteger(std::string_view label);                       // 「每页条数」须为整数
std::string outOfRange(std::string_view label, std::int64_t min, std::int64_t max);  // 须在 1 到 100 之间
std::string notBoolean(std::string_view label);                       // 「归档」须为是或否
std::string notChoice(std::string_view label, std::initializer_list<std::string_view> allowed);
std::string notDate(std::string_view label);                          // 「日期」须为有效日期，如 2025-03-01
std::string notEmail(std::string_view label);                         // 「邮箱」格式不正确
std::string notDateTime(std::string_view label);  // 「发生时间」须为有效时间，如 2025-03-01T09:30:00+08:00
std::string notList(std::string_view label);                          // 「当事人」须为列表
std::string notObject(std::string_view label);                        // 「送达地址」须为一组内容
std::string itemCount(std::string_view label, std::size_t min, std::size_t max);  // 「案件」须有 1 到 500 项
std::string unknownMember(std::string_view name);                     // 不认识的内容「colour」
}  // namespace says

// Labels of the members the conventions themselves read.
inline constexpr Field kCurrentField{"current", "页码"};
inline constexpr Field kPageSizeField{"pageSize", "每页条数"};
inline constexpr Field kVersionField{"version", "版本号"};

// A member named without its label, as route families not yet given labels read them: the
// name stands for the label, and texts keep allowing line breaks as they did.
struct UnlabelledName {
    std::string_view name;
    UnlabelledName(const char* text) : name(text) {}
    UnlabelledName(std::string_view text) : name(text) {}
    UnlabelledName(const std::string& text) : name(text) {}
    Field field() const { return {name, name}; }
};

class BodyReader {
public:
    // `prefix` is put before every field name ("candidates.3.").
    explicit BodyReader(const nlohmann::json& object, std::string prefix = "");

    bool has(std::string_view name) const;
    std::optional<std::string> text(Field field, TextRule rule = {}, bool required = true);
    std::optional<std::string> optionalText(Field field, TextRule rule = {}) { return text(field, rule, false); }
    std::optional<std::string> email(Field field);
    std::optional<std::string> choice(Field field, std::initializer_list<std::string_view> allowed,
                                      bool required = true);
    std::optional<std::int64_t> integer(Field field, std::int64_t min, std::int64_t max, bool required = true);
    std::optional<bool> boolean(Field field, bool required = true);
    // A calendar day "YYYY-MM-DD".
    std::optional<std::string> date(Field field, bool required = true);
    // A list of texts, each checked by `item`; a bad one is named by its place ("ids.3").
    std::optional<std::vector<std::string>> textList(Field field, std::size_t minItems, std::size_t maxItems,
                                                     TextRule item = {}, bool required = true);
    // A member that is itself an object: `read` gets a reader for its members, whose problems
    // carry the whole path ("serviceAddress.phone"). False when absent (or null) or refused.
    bool object(Field field, const std::function<void(BodyReader&)>& read, bool required = false);
    // A list of objects, each read by `read` with its place ("agents.0.name").
    bool objectList(Field field, std::size_t minItems, std::size_t maxItems,
                    const std::function<void(BodyReader&, std::size_t)>& read, bool required = false);
    // The optional `version` a change was based on (a stale one answers 409 later).
    std::optional<std::int64_t> version() { return integer(kVersionField, 0, std::numeric_limits<std::int32_t>::max(), false); }

    std::optional<std::string> text(UnlabelledName name, TextRule rule = {}, bool required = true) {
        rule.multiline = true;
        return text(name.field(), rule, required);
    }
    std::optional<std::string> optionalText(UnlabelledName name, TextRule rule = {}) { return text(name, rule, false); }
    std::optional<std::string> email(UnlabelledName name) { return email(name.field()); }
    std::optional<std::string> choice(UnlabelledName name, std::initializer_list<std::string_view> allowed,
                                      bool required = true) {
        return choice(name.field(), allowed, required);
    }
    std::optional<std::int64_t> integer(UnlabelledName name, std::int64_t min, std::int64_t max, bool required = true) {
        return integer(name.field(), min, max, required);
    }
    std::optional<bool> boolean(UnlabelledName name, bool required = true) { return boolean(name.field(), required); }
    std::optional<std::string> date(UnlabelledName name, bool required = true) { return date(name.field(), required); }

    // A problem found by the caller; `message` names the field.
    void problem(std::string_view name, std::string message);
    bool ok() const { return problems_.empty(); }
    // Throws VALIDATION_FAILED when any reader found a problem.
    void finish() const;

private:
    const nlohmann::json* member(Field field, bool required);
    std::string path(std::string_view name) const;

    const nlohmann::json& object_;
    std::string prefix_;
    std::vector<FieldProblem> problems_;
};

// The query of a request. An absent member, or one left empty, reads as absent.
class QueryReader {
public:
    explicit QueryReader(const Call& call) : call_(call) {}

    std::optional<std::string> text(Field field, TextRule rule = {}, bool required = false);
    std::optional<std::int64_t> integer(Field field, std::int64_t min, std::int64_t max, bool required = false);
    std::optional<std::string> choice(Field field, std::initializer_list<std::string_view> allowed,
                                      bool required = false);
    // "true"/"false" (also "1"/"0").
    std::optional<bool> boolean(Field field, bool required = false);
    std::optional<std::string> date(Field field, bool required = false);
    // `current` (from 1) and `pageSize` (1 to kMaxPageSize).
    storage::Page page(std::int64_t defaultSize = 20);

    void problem(std::string_view name, std::string message);
    void finish() const;

private:
    std::optional<std::string> raw(Field field, bool required);

    const Call& call_;
    std::vector<FieldProblem> problems_;
};

inline constexpr std::int64_t kMaxPageSize = 100;

// Number of Unicode code points in UTF-8 text.
std::size_t characterCount(std::string_view text);
std::string trimmed(std::string_view text);
bool validUtf8(std::string_view text);
// True when the text holds a C0 control character or DEL (tab, line feed and carriage return
// allowed when `multiline`).
bool hasControlCharacters(std::string_view text, bool multiline = false);
// Text safe to print on the console where the operator reads codes: control characters (C0,
// DEL, C1) and bytes that are not UTF-8 written as escapes, so no line break or terminal
// sequence from a user reaches the terminal.
std::string printable(std::string_view text);
// The sign-in screen's e-mail shape: no spaces or "@" around one "@", a "." in the domain.
bool looksLikeEmail(std::string_view text);

}  // namespace tavio::api
