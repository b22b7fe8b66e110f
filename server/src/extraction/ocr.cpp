/*
 * Wraps one Tesseract instance per thread, initialised with the chi_sim+eng LSTM models. recognize
 * and recognizeGray set the image and its resolution, then takeText reads the UTF-8 result, clears
 * the image and passes the text to tidyRecognized. tidyRecognized cleans each line with tidyLine
 * and shortens runs of blank lines.
 */
#include "extraction/ocr.hpp"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tavio::extraction {

struct OcrEngine::Api {
    tesseract::TessBaseAPI tess;
};

OcrEngine::OcrEngine() : api_(new Api) {
    // Each engine runs on its own worker; Tesseract's own thread team would only compete.
    setenv("OMP_THREAD_LIMIT", "1", 0);
    if (api_->tess.Init(nullptr, "chi_sim+eng", tesseract::OEM_LSTM_ONLY) != 0) {
        // Deleted here because a throwing constructor's destructor never runs.
        delete api_;
        throw std::runtime_error("tesseract models chi_sim+eng are not installed");
    }
    api_->tess.SetPageSegMode(tesseract::PSM_AUTO);
    // Chinese lines without word spaces are read better when Tesseract keeps none of its own.
    api_->tess.SetVariable("preserve_interword_spaces", "1");
}

OcrEngine::~OcrEngine() {
    api_->tess.End();
    delete api_;
}

OcrEngine& OcrEngine::forThisThread() {
    thread_local std::unique_ptr<OcrEngine> engine;
    // If construction throws, engine stays empty and the next call on this thread tries again.
    if (!engine) engine.reset(new OcrEngine());
    return *engine;
}

namespace {
std::string takeText(tesseract::TessBaseAPI& tess) {
    std::unique_ptr<char[]> text(tess.GetUTF8Text());
    // Clear drops the image and results so the next call starts fresh; a null result becomes an
    // empty string.
    tess.Clear();
    return text ? tidyRecognized(text.get()) : std::string();
}
}  // namespace

std::string OcrEngine::recognize(Pix* image, int dpi) {
    api_->tess.SetImage(image);
    api_->tess.SetSourceResolution(dpi);
    return takeText(api_->tess);
}

std::string OcrEngine::recognizeGray(const std::uint8_t* pixels, int width, int height, int bytesPerRow, int dpi) {
    // One byte per pixel.
    api_->tess.SetImage(pixels, width, height, 1, bytesPerRow);
    api_->tess.SetSourceResolution(dpi);
    return takeText(api_->tess);
}

namespace {
// Code point at `i` (advancing i), for the few checks below; invalid bytes count as themselves.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // For "中" (E4 B8 AD) the lead keeps E4 & 0x0F = 4, then (4 << 6) | 0x38 = 0x138, then (0x138
    // << 6) | 0x2D = 0x4E2D.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// CJK symbols and punctuation, CJK ideographs (extension A through the unified block),
// compatibility ideographs, and half- and full-width forms.
bool isWide(char32_t cp) {
    return (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Each run of spaces becomes one space, or none when either neighbour is wide or the run starts or
// ends the line: "中 文  abc  def " gives "中文abc def". Only U+0020 is treated as a space.
std::string tidyLine(std::string_view line) {
    // Split into code points, then drop spaces that sit between two wide characters.
    std::vector<std::pair<char32_t, std::string_view>> cps;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t start = i;
        char32_t cp = nextCodePoint(line, i);
        cps.emplace_back(cp, line.substr(start, i - start));
    }
    std::string out;
    for (std::size_t k = 0; k < cps.size(); ++k) {
        if (cps[k].first == U' ') {
            std::size_t j = k;
            while (j < cps.size() && cps[j].first == U' ') ++j;
            bool between = k > 0 && j < cps.size() && (isWide(cps[k - 1].first) || isWide(cps[j].first));
            if (!between && !out.empty() && j < cps.size()) out += ' ';
            k = j - 1;
            continue;
        }
        out += cps[k].second;
    }
    return out;
}
}  // namespace

std::string tidyRecognized(std::string_view text) {
    std::string out;
    int blank = 0;
    std::size_t start = 0;
    // Using <= lets the text after the last newline, even an empty one, be handled as a final
    // line.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line = tidyLine(text.substr(start, end - start));
        if (line.empty()) {
            ++blank;
        } else {
            // Any run of blank lines between text becomes one empty line, while blank lines at the
            // start and end are dropped: "a\n\n\n b\n" gives "a\n\nb".
            if (!out.empty()) out += blank > 0 ? "\n\n" : "\n";
            out += line;
            blank = 0;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace tavio::extraction
