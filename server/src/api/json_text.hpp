#pragma once
// JSON text written straight into a string, for an answer read so often that building a
// document of its records first costs as much as reading them (the case list). Commas are
// placed as members and items are added; text is escaped as JSON asks, and bytes that are not
// UTF-8 are written as U+FFFD, as every other answer writes them.
//
//   JsonText out;
//   out.open('{').key("id").text(id).key("total").number(3).close();
//   std::string body = out.take();

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavio::api {

class JsonText {
public:
    JsonText& open(char bracket);  // '{' or '['
    JsonText& close();
    // Names are the code's own and written as they are.
    JsonText& key(std::string_view name);
    JsonText& text(std::string_view value);
    JsonText& number(std::int64_t value);
    JsonText& boolean(bool value);
    JsonText& null();
    std::string take() { return std::move(out_); }

private:
    void beforeValue();
    void quoted(std::string_view value);

    std::string out_;
    std::vector<char> closers_;
    bool needComma_ = false;
    bool afterKey_ = false;
};

}  // namespace tavio::api
