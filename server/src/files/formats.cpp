/*
 * Keeps the fixed table of accepted upload formats and answers two questions from it. acceptedType
 * normalises a request's content type and checks it against the table. formatsBody lists each
 * format's extensions, content type and extraction method, together with the upload size limit.
 */
#include "files/formats.hpp"

#include "extraction/extractor.hpp"

namespace tavio::files {

const std::vector<Format>& formats() {
    // The table is built once, on the first call, and every caller shares the same reference.
    static const std::vector<Format> table = {
        {{"pdf"}, "application/pdf"},
        {{"png"}, "image/png"},
        {{"jpg", "jpeg"}, "image/jpeg"},
        {{"tif", "tiff"}, "image/tiff"},
        {{"bmp"}, "image/bmp"},
        {{"docx"}, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {{"txt"}, "text/plain"},
    };
    return table;
}

std::optional<std::string> acceptedType(std::string_view contentType) {
    // Parameters are cut off at the first ';' and trailing spaces are dropped, but leading spaces
    // are kept. For example "Image/PNG ; x=y" becomes "Image/PNG ", then "image/png", which
    // matches.
    std::string type(contentType.substr(0, contentType.find(';')));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (auto& c : type) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const auto& f : formats()) {
        // The normalised text is returned, not the table's view, so a caller can keep it after the
        // call.
        if (f.contentType == type) return type;
    }
    return std::nullopt;
}

nlohmann::json formatsBody() {
    auto list = nlohmann::json::array();
    for (const auto& f : formats()) {
        list.push_back({{"extensions", f.extensions},
                        {"contentType", f.contentType},
                        {"extraction", extraction::methodName(extraction::methodFor(f.contentType))}});
    }
    return {{"formats", list}, {"maxSize", kMaxUploadBytes}};
}

}  // namespace tavio::files
