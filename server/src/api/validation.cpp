/*
 * Implements the readers declared in the header, together with the `says` sentence builders and
 * the free UTF-8 and text helpers. Each reader method fetches the member and checks its type.
 * Texts then go through `textProblem`, and numbers through a range check. On failure the method
 * records one problem under the member's path and returns empty, so the caller keeps reading the
 * other members and `finish()` throws every problem together. `object` and `objectList` hand
 * nested members to a child reader with a longer prefix, then copy its problems back into the
 * parent. `readChoice` serves both reader kinds, since both offer `text` and `problem`.
 */
#include "api/validation.hpp"

#include <charconv>
#include <cstdio>
#include <limits>

#include "dates/calendar.hpp"

namespace tavio::api {

namespace says {
namespace {
// Every sentence starts with the label in corner brackets, so `quoted("名称")` gives 「名称」 followed
// by the complaint.
std::string quoted(std::string_view label) { return "「" + std::string(label) + "」"; }
}  // namespace

std::string required(std::string_view label) { return quoted(label) + "不能为空"; }
std::string notText(std::string_view label) { return quoted(label) + "须为文字"; }
std::string tooShort(std::string_view label, std::size_t min) {
    return quoted(label) + "至少需要 " + std::to_string(min) + " 个字符";
}
std::string tooLong(std::string_view label, std::size_t max) {
    return quoted(label) + "不能超过 " + std::to_string(max) + " 个字符";
}
std::string controlCharacters(std::string_view label) { return quoted(label) + "不能包含控制字符"; }
std::string notInteger(std::string_view label) { return quoted(label) + "须为整数"; }
std::string outOfRange(std::string_view label, std::int64_t min, std::int64_t max) {
    // An upper bound at or above the 32-bit signed maximum, as `version()` passes, is left
    // unnamed. For example, `outOfRange("版本号", 0, INT32_MAX)` reads 「版本号」不能小于 0.
    if (max >= std::numeric_limits<std::int32_t>::max()) return quoted(label) + "不能小于 " + std::to_string(min);
    return quoted(label) + "须在 " + std::to_string(min) + " 到 " + std::to_string(max) + " 之间";
}
std::string notBoolean(std::string_view label) { return quoted(label) + "须为是或否"; }
std::string notChoice(std::string_view label, std::initializer_list<std::string_view> allowed) {
    std::string list;
    for (auto option : allowed) {
        // The separator goes only between options, so {"a","b","c"} becomes "a、b、c" with nothing
        // after the last.
        if (!list.empty()) list += "、";
        list += option;
    }
    return quoted(label) + "须为以下之一：" + list;
}
std::string notDate(std::string_view label) { return quoted(label) + "须为有效日期，如 2025-03-01"; }
std::string notEmail(std::string_view label) { return quoted(label) + "格式不正确"; }
std::string notDateTime(std::string_view label) {
    return quoted(label) + "须为有效时间，如 2025-03-01T09:30:00+08:00";
}
std::string notList(std::string_view label) { return quoted(label) + "须为列表"; }
std::string notObject(std::string_view label) { return quoted(label) + "须为一组内容"; }
std::string itemCount(std::string_view label, std::size_t min, std::size_t max) {
    // With no minimum only the ceiling is named: (0, 5) gives 至多 5 项. Equal bounds name one count:
    // (3, 3) gives 须有 3 项.
    if (min == 0) return quoted(label) + "至多 " + std::to_string(max) + " 项";
    if (min == max) return quoted(label) + "须有 " + std::to_string(min) + " 项";
    return quoted(label) + "须有 " + std::to_string(min) + " 到 " + std::to_string(max) + " 项";
}
std::string unknownMember(std::string_view name) { return "不认识的内容" + quoted(name); }
}  // namespace says

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // Counts every byte that is not a continuation byte (10xxxxxx), so "中a" (four bytes)
        // counts 2. The count is of code points only for valid UTF-8, which is why `textProblem`
        // checks `validUtf8` first.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string trimmed(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    // ASCII whitespace is stripped from both ends first, then U+3000 is stripped from what
    // remains.
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    // Ideographic spaces (U+3000) typed with a Chinese input method count as spaces too.
    constexpr std::string_view ideographic = "\xE3\x80\x80";
    std::string_view inner = text.substr(begin, end - begin);
    while (inner.starts_with(ideographic)) inner.remove_prefix(3);
    while (inner.ends_with(ideographic)) inner.remove_suffix(3);
    return std::string(inner);
}

bool validUtf8(std::string_view text) {
    // Indexed by the number of continuation bytes: the smallest code point each length may encode.
    // A smaller result is an overlong form, e.g. C0 80 decodes to 0, which is below 0x80.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = c;
        // Lead bytes 110xxxxx, 1110xxxx and 11110xxx take one, two or three continuation bytes. A
        // stray continuation byte or F8..FF as a lead fails at once.
        if (c < 0x80) extra = 0;
        else if ((c >> 5) == 0x6) extra = 1, code = c & 0x1F;
        else if ((c >> 4) == 0xE) extra = 2, code = c & 0x0F;
        else if ((c >> 3) == 0x1E) extra = 3, code = c & 0x07;
        else return false;
        // The last continuation byte sits at i + extra and must lie inside the text. For
        // "\xE4\xB8", i = 0 and extra = 2, so 2 >= 2 fails before any read past the end.
        if (i + extra >= text.size() && extra > 0) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // For E4 B8 AD the code starts at 0x4, becomes 0x138, then 0x4E2D.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if (code < kLeast[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

bool hasControlCharacters(std::string_view text, bool multiline) {
    for (unsigned char c : text) {
        // Bytes from 0x20 up, other than DEL, pass, and this includes every byte of a multi-byte
        // character. C1 controls (C2 80..C2 9F) are therefore not caught here.
        if (c >= 0x20 && c != 0x7F) continue;
        if (multiline && (c == '\n' || c == '\r' || c == '\t')) continue;
        return true;
    }
    return false;
}

std::string printable(std::string_view text) {
    std::string out;
    auto escape = [&](unsigned value, const char* form) {
        char code[8];
        std::snprintf(code, sizeof code, form, value);
        out += code;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            escape(c, "\\x%02X");
            ++i;
            continue;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // One UTF-8 character, if the bytes make one.
        std::size_t length = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // An incomplete or invalid sequence escapes only its lead byte and moves on one byte. The
        // following bytes are then judged on their own.
        if (length == 0 || i + length > text.size() || !validUtf8(text.substr(i, length))) {
            escape(c, "\\x%02X");
            ++i;
            continue;
        }
        if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            escape(static_cast<unsigned char>(text[i + 1]), "\\u%04X");  // C1 controls U+0080..U+009F
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

bool looksLikeEmail(std::string_view text) {
    auto at = text.find('@');
    // A leading "@" leaves an empty local part, which fails.
    if (at == std::string_view::npos || at == 0) return false;
    auto local = text.substr(0, at);
    auto domain = text.substr(at + 1);
    auto bad = [](std::string_view part) {
        for (unsigned char c : part) {
            if (c == '@' || c <= ' ' || c == 0x7F) return true;
        }
        return false;
    };
    if (bad(local) || bad(domain)) return false;
    auto dot = domain.rfind('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size();
}

namespace {
// Checks a text against its rule; the problem's sentence, or nothing when it passes.
std::optional<std::string> textProblem(Field field, const std::string& text, const TextRule& rule, bool required) {
    // UTF-8 is checked first so that `characterCount` below counts code points. Control characters
    // are checked before length, so a tab in a single-line text is reported as such rather than as
    // a length problem.
    if (!validUtf8(text)) return says::notText(field.label);
    if (hasControlCharacters(text, rule.multiline)) return says::controlCharacters(field.label);
    std::size_t length = characterCount(text);
    // An empty required text reports `required` rather than `tooShort`. An empty optional one
    // still fails when `minLength` is above 0.
    if (length == 0 && required) return says::required(field.label);
    if (length < rule.minLength) return says::tooShort(field.label, rule.minLength);
    if (length > rule.maxLength) return says::tooLong(field.label, rule.maxLength);
    return std::nullopt;
}

bool allowed(const std::string& value, std::initializer_list<std::string_view> options) {
    for (auto option : options) {
        if (value == option) return true;
    }
    return false;
}

// A body's or a query's text that must be one of `options`.
template <class Reader>
std::optional<std::string> readChoice(Reader& reader, Field field, std::initializer_list<std::string_view> options,
                                      bool required) {
    // The comparison is exact and case-sensitive, on the trimmed text of up to 100 characters. A
    // missing required member was already recorded by `text`, so no second problem is added.
    auto value = reader.text(field, {.minLength = 0, .maxLength = 100}, required);
    if (!value) return std::nullopt;
    if (allowed(*value, options)) return value;
    reader.problem(field.name, says::notChoice(field.label, options));
    return std::nullopt;
}
}  // namespace

// `object_` is held by reference, so the JSON must outlive the reader and every child reader made
// from it.
BodyReader::BodyReader(const nlohmann::json& object, std::string prefix) : object_(object), prefix_(std::move(prefix)) {}

// A child reader with prefix "agents.0." reports member "name" as "agents.0.name".
std::string BodyReader::path(std::string_view name) const { return prefix_ + std::string(name); }

void BodyReader::problem(std::string_view name, std::string message) {
    problems_.push_back({path(name), std::move(message)});
}

bool BodyReader::has(std::string_view name) const {
    if (!object_.is_object()) return false;
    auto it = object_.find(name);
    // A member set to null counts as absent, exactly as in `member`.
    return it != object_.end() && !it->is_null();
}

const nlohmann::json* BodyReader::member(Field field, bool required) {
    // A body that is not an object (an array or a string) has no members, so each required field
    // reports `required`.
    if (object_.is_object()) {
        auto it = object_.find(field.name);
        if (it != object_.end() && !it->is_null()) return &*it;
    }
    if (required) problem(field.name, says::required(field.label));
    return nullptr;
}

std::optional<std::string> BodyReader::text(Field field, TextRule rule, bool required) {
    const auto* value = member(field, required);
    if (!value) return std::nullopt;
    if (!value->is_string()) {
        problem(field.name, says::notText(field.label));
        return std::nullopt;
    }
    // Trimming happens before the checks, so "  ab " with `minLength` 3 fails on its two
    // characters.
    std::string text = rule.trim ? trimmed(value->get_ref<const std::string&>()) : value->get<std::string>();
    if (auto message = textProblem(field, text, rule, required)) {
        problem(field.name, std::move(*message));
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> BodyReader::email(Field field) {
    // Uses `text` with its defaults (required, trimmed, single line), limited to 3..254
    // characters, before the shape check.
    auto value = text(field, {.minLength = 3, .maxLength = 254});
    if (!value) return std::nullopt;
    if (!looksLikeEmail(*value)) {
        problem(field.name, says::notEmail(field.label));
        return std::nullopt;
    }
    // Addresses are compared without regard to letter case.
    for (auto& c : *value) {
        // Only ASCII letters are folded to lower case; bytes of other characters stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return value;
}

std::optional<std::string> BodyReader::choice(Field field, std::initializer_list<std::string_view> options,
                                              bool required) {
    return readChoice(*this, field, options, required);
}

std::optional<std::int64_t> BodyReader::integer(Field field, std::int64_t min, std::int64_t max, bool required) {
    const auto* value = member(field, required);
    if (!value) return std::nullopt;
    // A float such as 1.0 is not an integer in the JSON model and reports `notInteger`.
    if (!value->is_number_integer()) {
        problem(field.name, says::notInteger(field.label));
        return std::nullopt;
    }
    // An unsigned value above the signed range is out of any range we take.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
        problem(field.name, says::outOfRange(field.label, min, max));
        return std::nullopt;
    }
    auto number = value->get<std::int64_t>();
    if (number < min || number > max) {
        problem(field.name, says::outOfRange(field.label, min, max));
        return std::nullopt;
    }
    return number;
}

std::optional<bool> BodyReader::boolean(Field field, bool required) {
    const auto* value = member(field, required);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) {
        problem(field.name, says::notBoolean(field.label));
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::string> BodyReader::date(Field field, bool required) {
    // Ten characters is the length of "YYYY-MM-DD". The text that passed is returned as read,
    // after trimming.
    auto value = text(field, {.minLength = 0, .maxLength = 10}, required);
    if (!value) return std::nullopt;
    if (!dates::parseDate(*value, dates::kAnyYear)) {
        problem(field.name, says::notDate(field.label));
        return std::nullopt;
    }
    return value;
}

std::optional<std::vector<std::string>> BodyReader::textList(Field field, std::size_t minItems,
                                                             std::size_t maxItems, TextRule item, bool required) {
    const auto* value = member(field, required);
    if (!value) return std::nullopt;
    if (!value->is_array()) {
        problem(field.name, says::notList(field.label));
        return std::nullopt;
    }
    // The count is checked before any item, so an empty list against a minimum of 1 gives one
    // problem and no item is examined.
    if (value->size() < minItems || value->size() > maxItems) {
        problem(field.name, says::itemCount(field.label, minItems, maxItems));
        return std::nullopt;
    }
    std::vector<std::string> texts;
    bool good = true;
    // Every bad item is recorded, not just the first, and the whole list is refused when any item
    // fails.
    for (std::size_t i = 0; i < value->size(); ++i) {
        const auto& entry = (*value)[i];
        // This is the item's own name, e.g. "ids.3"; `problem` adds the reader's prefix in front
        // of it.
        std::string at = std::string(field.name) + "." + std::to_string(i);
        if (!entry.is_string()) {
            problem(at, says::notText(field.label));
            good = false;
            continue;
        }
        std::string text = item.trim ? trimmed(entry.get_ref<const std::string&>()) : entry.get<std::string>();
        // Items are always required, so an empty item reports `required`.
        if (auto message = textProblem(field, text, item, true)) {
            problem(at, std::move(*message));
            good = false;
            continue;
        }
        texts.push_back(std::move(text));
    }
    if (!good) return std::nullopt;
    return texts;
}

bool BodyReader::object(Field field, const std::function<void(BodyReader&)>& read, bool required) {
    const auto* value = member(field, required);
    if (!value) return false;
    if (!value->is_object()) {
        problem(field.name, says::notObject(field.label));
        return false;
    }
    // The child reads the nested members under the prefix "serviceAddress.". Its problems are
    // appended after `read` returns, and the result reflects only those problems.
    BodyReader inner(*value, path(field.name) + ".");
    read(inner);
    bool good = inner.problems_.empty();
    problems_.insert(problems_.end(), inner.problems_.begin(), inner.problems_.end());
    return good;
}

bool BodyReader::objectList(Field field, std::size_t minItems, std::size_t maxItems,
                            const std::function<void(BodyReader&, std::size_t)>& read, bool required) {
    const auto* value = member(field, required);
    if (!value) return false;
    if (!value->is_array()) {
        problem(field.name, says::notList(field.label));
        return false;
    }
    if (value->size() < minItems || value->size() > maxItems) {
        problem(field.name, says::itemCount(field.label, minItems, maxItems));
        return false;
    }
    bool good = true;
    for (std::size_t i = 0; i < value->size(); ++i) {
        std::string at = std::string(field.name) + "." + std::to_string(i);
        if (!(*value)[i].is_object()) {
            problem(at, says::notObject(field.label));
            good = false;
            continue;
        }
        // `path(at)` already carries this reader's prefix, so lists nested inside objects give
        // paths like "parties.1.agents.0.".
        BodyReader inner((*value)[i], path(at) + ".");
        read(inner, i);
        // Once an item fails, the result stays false, but every remaining item is still read and
        // reported.
        good = good && inner.problems_.empty();
        problems_.insert(problems_.end(), inner.problems_.begin(), inner.problems_.end());
    }
    return good;
}

void BodyReader::finish() const {
    // Returns normally when nothing was recorded; otherwise it throws every problem gathered,
    // including those of child readers.
    if (!problems_.empty()) throw ApiError::validation(problems_);
}

void QueryReader::problem(std::string_view name, std::string message) {
    // Query names take no prefix; the name is stored as given.
    problems_.push_back({std::string(name), std::move(message)});
}

std::optional<std::string> QueryReader::raw(Field field, bool required) {
    auto value = call_.query(field.name);
    // A whitespace-only value reads as absent. The value returned is untrimmed, and each caller
    // decides whether to trim it.
    if (value && !trimmed(*value).empty()) return value;
    if (required) problem(field.name, says::required(field.label));
    return std::nullopt;
}

std::optional<std::string> QueryReader::text(Field field, TextRule rule, bool required) {
    auto value = raw(field, required);
    if (!value) return std::nullopt;
    std::string text = rule.trim ? trimmed(*value) : *value;
    if (auto message = textProblem(field, text, rule, required)) {
        problem(field.name, std::move(*message));
        return std::nullopt;
    }
    return text;
}

std::optional<std::int64_t> QueryReader::integer(Field field, std::int64_t min, std::int64_t max, bool required) {
    auto value = raw(field, required);
    if (!value) return std::nullopt;
    std::string text = trimmed(*value);
    std::int64_t number = 0;
    // `from_chars` accepts a leading minus but not "+" or spaces, which is why the text is trimmed
    // first. "12abc" leaves `end` short of the end and reports `notInteger`. A 20-digit number
    // gives `result_out_of_range` and reports the range sentence.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc::result_out_of_range) {
        problem(field.name, says::outOfRange(field.label, min, max));
        return std::nullopt;
    }
    if (ec != std::errc() || end != text.data() + text.size()) {
        problem(field.name, says::notInteger(field.label));
        return std::nullopt;
    }
    if (number < min || number > max) {
        problem(field.name, says::outOfRange(field.label, min, max));
        return std::nullopt;
    }
    return number;
}

std::optional<std::string> QueryReader::choice(Field field, std::initializer_list<std::string_view> options,
                                               bool required) {
    return readChoice(*this, field, options, required);
}

std::optional<bool> QueryReader::boolean(Field field, bool required) {
    auto value = raw(field, required);
    if (!value) return std::nullopt;
    std::string text = trimmed(*value);
    // Only these four spellings are accepted, case-sensitively, so "TRUE" fails.
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    problem(field.name, says::notBoolean(field.label));
    return std::nullopt;
}

std::optional<std::string> QueryReader::date(Field field, bool required) {
    auto value = raw(field, required);
    if (!value) return std::nullopt;
    std::string text = trimmed(*value);
    if (!dates::parseDate(text, dates::kAnyYear)) {
        problem(field.name, says::notDate(field.label));
        return std::nullopt;
    }
    return text;
}

storage::Page QueryReader::page(std::int64_t defaultSize) {
    storage::Page page;
    // A bad value both records a problem and falls back to the default. For example, pageSize=500
    // leaves a problem for `finish()` while the page gets `defaultSize`.
    page.current = integer(kCurrentField, 1, 1'000'000).value_or(1);
    page.pageSize = integer(kPageSizeField, 1, kMaxPageSize).value_or(defaultSize);
    return page;
}

void QueryReader::finish() const {
    // Same rule as `BodyReader::finish`: nothing is thrown when no problem was recorded.
    if (!problems_.empty()) throw ApiError::validation(problems_);
}

}  // namespace tavio::api
