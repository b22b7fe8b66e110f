#include "calculators/money.hpp"

#include <cmath>

namespace tavio::calculators {

Fen fenFromYuan(double yuan) { return static_cast<Fen>(std::llround(yuan * 100.0)); }

Fen roundedQuotient(Wide numerator, Wide denominator) {
    return static_cast<Fen>((numerator * 2 + denominator) / (denominator * 2));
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
