#pragma once
// UTF-8 text as wide text (one wchar_t per code point on this platform) so that regular
// expressions count Chinese characters as characters. Invalid bytes become U+FFFD.

#include <string>
#include <string_view>

namespace tavio::matters {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace tavio::matters
