#pragma once
// Text of an uploaded file: recognised from images and scanned pages (Tesseract, Simplified
// Chinese and English), read from PDF text layers (Poppler), from the XML of .docx packages,
// and decoded from plain text (UTF-8 or GB18030). Pure work on a file on disk: no database,
// no threads; the caller decides where it runs.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavio::extraction {

// How a content type is read; Unsupported files are stored but never read.
enum class Method { Ocr, Pdf, Docx, Text, Unsupported };

Method methodFor(std::string_view contentType);
std::string_view methodName(Method method);  // "ocr", "pdf", "docx", "text", "unsupported"

struct Extracted {
    bool ok = false;
    std::string text;   // UTF-8, when ok
    std::string error;  // a Chinese sentence for the user, when not ok
};

// The sentence for a PDF that Poppler cannot open or that needs a password.
inline constexpr std::string_view kUnreadablePdf = "无法读取这份 PDF，文件可能已损坏或加密";

Extracted extractFile(const std::filesystem::path& file, std::string_view contentType);

// The pieces, for callers and tests that know what they hold.
Extracted recognizeImageFile(const std::filesystem::path& file);
Extracted readPdf(const std::filesystem::path& file);
Extracted readDocx(const std::filesystem::path& file);
Extracted decodePlainText(std::string_view bytes);

}  // namespace tavio::extraction
