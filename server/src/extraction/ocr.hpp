#pragma once
// One Tesseract engine per thread: loading the Chinese model takes a while, so each worker
// keeps its engine for its whole life. Engines are not shared between threads.

#include <cstdint>
#include <string>

struct Pix;

namespace tavio::extraction {

class OcrEngine {
public:
    // The engine of the calling thread, made on first use; throws when the models are missing.
    static OcrEngine& forThisThread();

    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    std::string recognize(Pix* image, int dpi);
    // An 8-bit grey image, row by row.
    std::string recognizeGray(const std::uint8_t* pixels, int width, int height, int bytesPerRow, int dpi);

private:
    OcrEngine();
    struct Api;
    Api* api_;
};

// Recognised text tidied for reading: the spaces Tesseract puts between Chinese characters
// are dropped, runs of blank lines shortened, lines trimmed.
std::string tidyRecognized(std::string_view text);

}  // namespace tavio::extraction
