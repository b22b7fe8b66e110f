#include "calculators/money.hpp"

#include <cmath>

namespace tavio::calculators {

Fen fenFromYuan(double yuan) { return static_cast<Fen>(std::llround(yuan * 100.0)); }

Fen roundedQuotient(Wide numerator, Wide denominator) {
    return static_cast<Fen>((numerator * 2 + denominator) / (denominator * 2));
}

std::optional<Fen> fenFromDecimalText(std::string_view text) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ',' || c == ' ' || c == '\t') continue;
        if (text.compare(i, 3, "，") == 0) {
            i += 2;
            continue;
        }
        digits += c;
    }
    int scale = 2;  // decimal places of a fen: 2 for yuan, 6 for units of 10,000 yuan
    if (digits.size() >= 3 && digits.compare(digits.size() - 3, 3, "万") == 0) {
        digits.resize(digits.size() - 3);
        scale = 6;
    }
    if (digits.empty()) return std::nullopt;
    Wide whole = 0, fraction = 0;
    int fractionDigits = 0;
    bool point = false, any = false;
    for (char c : digits) {
        if (c == '.') {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        any = true;
        if (point) {
            if (++fractionDigits > scale) {
                if (c != '0') return std::nullopt;  // finer than a fen
                --fractionDigits;
                continue;
            }
            fraction = fraction * 10 + (c - '0');
        } else {
            whole = whole * 10 + (c - '0');
            if (whole > static_cast<Wide>(kMaxYuan)) return std::nullopt;
        }
    }
    if (!any) return std::nullopt;
    for (int i = fractionDigits; i < scale; ++i) fraction *= 10;
    Wide unit = 1;
    for (int i = 0; i < scale; ++i) unit *= 10;
    Wide fen = whole * unit + fraction;
    if (fen > static_cast<Wide>(kMaxYuan) * 100) return std::nullopt;
    return static_cast<Fen>(fen);
}

std::optional<Fen> fenFromJson(const nlohmann::json& value) {
    if (value.is_string()) return fenFromDecimalText(value.get_ref<const std::string&>());
    if (!value.is_number() || (value.is_number_float() && !std::isfinite(value.get<double>()))) return std::nullopt;
    if (value.is_number_integer() && value.get<std::int64_t>() < 0) return std::nullopt;
    return fenFromDecimalText(value.dump());
}

namespace {
std::string groupedDigits(std::int64_t whole) {
    std::string digits = std::to_string(whole);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
}  // namespace

std::string yuanText(Fen fen) {
    std::string sign = fen < 0 ? "-" : "";
    Fen magnitude = fen < 0 ? -fen : fen;
    std::string text = sign + groupedDigits(magnitude / 100);
    Fen cents = magnitude % 100;
    if (cents != 0) text += "." + std::string(cents < 10 ? "0" : "") + std::to_string(cents);
    return text;
}

nlohmann::json yuanJson(Fen fen) {
    if (fen % 100 == 0) return fen / 100;
    return static_cast<double>(fen) / 100.0;
}

std::string decimalText(std::int64_t scaled, int decimals) {
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    std::string text = std::to_string(scaled / unit);
    std::string fraction = std::to_string(scaled % unit);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

}  // namespace tavio::calculators
