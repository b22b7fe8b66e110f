/*
 * Turns an uploaded file into UTF-8 text, chosen by content type. Images go to the calling
 * thread's OCR engine. PDFs are read page by page from their text layer, and pages with almost no
 * text are rendered and recognised. For .docx packages the document XML is unzipped and walked,
 * and plain text is decoded as UTF-8 or else GB18030. Every reader returns an Extracted value
 * holding either text or a sentence for the user; extractFile also turns bad_alloc and other
 * std::exceptions into such a failure.
 */
#include "extraction/extractor.hpp"

#include <iconv.h>
#include <leptonica/allheaders.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <pugixml.hpp>
#include <zip.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>

#include "extraction/ocr.hpp"

namespace tavio::extraction {

namespace {
constexpr std::string_view kDocxType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
// Scanned pages are rendered at the resolution Tesseract reads best.
constexpr int kScanDpi = 300;
// A page whose text layer holds fewer visible characters than this is treated as a scan.
constexpr std::size_t kScanThreshold = 8;
// .docx packages whose document part inflates beyond this are refused (zip bombs).
constexpr zip_uint64_t kDocxXmlLimit = 64ull << 20;

Extracted failed(std::string error) { return {false, {}, std::move(error)}; }
Extracted succeeded(std::string text) { return {true, std::move(text), {}}; }

// Keeps what precedes the first ';', drops trailing spaces and lowercases ASCII, so
// "Application/PDF; charset=x" gives "application/pdf"; without a ';' the whole string is kept.
std::string lowerType(std::string_view contentType) {
    auto semicolon = contentType.find(';');
    std::string type(contentType.substr(0, semicolon));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (auto& c : type) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return type;
}

// Counts code points other than ASCII blanks by skipping UTF-8 continuation bytes: "第 1 条" counts
// 3.
std::size_t visibleCharacters(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // Continuation bytes are not counted; ASCII blanks neither.
        if ((c & 0xC0) == 0x80 || c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') continue;
        ++count;
    }
    return count;
}

// Checks structure only: each lead byte must announce 0 to 3 continuation bytes, C0 and C1 leads
// are refused, and a sequence may not run past the end.
bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || (extra == 1 && c < 0xC2)) return false;
        // For a lead at i with extra continuations the last one sits at i + extra, which must be
        // inside the string.
        if (i + static_cast<std::size_t>(extra) >= s.size() && extra > 0) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// CR and CRLF each become one LF, form feeds become LF, and trailing newlines and spaces are cut:
// "a\r\nb\f \n" gives "a\nb".
std::string normalizeNewlines(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] != '\f') {
            out += text[i];
        } else {
            out += '\n';
        }
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}
}  // namespace

// Case and any parameters after ';' are ignored, so "TEXT/PLAIN; charset=gbk" still reads as Text.
Method methodFor(std::string_view contentType) {
    auto type = lowerType(contentType);
    if (type == "application/pdf") return Method::Pdf;
    if (type == kDocxType) return Method::Docx;
    if (type == "text/plain") return Method::Text;
    if (type == "image/png" || type == "image/jpeg" || type == "image/tiff" || type == "image/bmp") return Method::Ocr;
    return Method::Unsupported;
}

std::string_view methodName(Method method) {
    switch (method) {
        case Method::Ocr: return "ocr";
        case Method::Pdf: return "pdf";
        case Method::Docx: return "docx";
        case Method::Text: return "text";
        case Method::Unsupported: break;
    }
    return "unsupported";
}

Extracted extractFile(const std::filesystem::path& file, std::string_view contentType) {
    try {
        switch (methodFor(contentType)) {
            case Method::Ocr: return recognizeImageFile(file);
            case Method::Pdf: return readPdf(file);
            case Method::Docx: return readDocx(file);
            case Method::Text: {
                // The whole file is read into memory before decoding; a bad_alloc here becomes the
                // too-large message below.
                std::ifstream in(file, std::ios::binary);
                if (!in) return failed("无法读取文件");
                std::ostringstream bytes;
                bytes << in.rdbuf();
                return decodePlainText(bytes.str());
            }
            case Method::Unsupported: break;
        }
        // Reached only for Unsupported types.
        return failed("该格式暂不支持文字识别");
    } catch (const std::bad_alloc&) {
        return failed("文件过大，无法识别");
    } catch (const std::exception&) {
        return failed("文字识别失败，可重试");
    }
}

Extracted recognizeImageFile(const std::filesystem::path& file) {
    Pix* raw = pixRead(file.c_str());
    if (!raw) return failed("无法读取这张图片，文件可能已损坏");
    // The deleter frees the Pix on every return, including when recognition throws.
    std::unique_ptr<Pix, void (*)(Pix*)> image(raw, [](Pix* p) { pixDestroy(&p); });
    // Images without a recorded resolution (most phone photos and screenshots) are read as
    // scans at 300 dpi: Tesseract's own guess from the glyph sizes misreads large print.
    int dpi = pixGetXRes(raw);
    // A recorded 72 dpi is kept; 0, or anything outside 70 to 1200, is read as 300.
    if (dpi < 70 || dpi > 1200) dpi = 300;
    return succeeded(OcrEngine::forThisThread().recognize(raw, dpi));
}

Extracted readPdf(const std::filesystem::path& file) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file.string()));
    if (!doc || doc->is_locked()) return failed(std::string(kUnreadablePdf));
    std::string text;
    poppler::page_renderer renderer;
    // Grey 8-bit output matches what recognizeGray takes, one byte per pixel; the renderer is set
    // up once for all pages.
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const int pages = doc->pages();
    if (pages <= 0) return failed(std::string(kUnreadablePdf));
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        // A page Poppler cannot create is skipped and does not fail the document.
        if (!page) continue;
        auto utf8 = page->text().to_utf8();
        std::string pageText = normalizeNewlines(std::string(utf8.begin(), utf8.end()));
        if (visibleCharacters(pageText) < kScanThreshold) {
            poppler::image image = renderer.render_page(page.get(), kScanDpi, kScanDpi);
            if (image.is_valid()) {
                std::string recognized = OcrEngine::forThisThread().recognizeGray(
                    reinterpret_cast<const std::uint8_t*>(image.const_data()), image.width(), image.height(),
                    image.bytes_per_row(), kScanDpi);
                // The recognised text replaces the layer text only when it has more visible
                // characters, so a short genuine layer is kept.
                if (visibleCharacters(recognized) > visibleCharacters(pageText)) pageText = std::move(recognized);
            }
        }
        // Empty pages add nothing and no separator; a PDF whose pages are all empty still succeeds
        // with empty text.
        if (pageText.empty()) continue;
        if (!text.empty()) text += "\n\n";
        text += pageText;
    }
    return succeeded(std::move(text));
}

namespace {
// Walks a WordprocessingML subtree recursively, appending runs' text, tabs and breaks. Nested
// paragraphs get a line of their own. Within a row, each cell after the first is preceded by a
// tab, and each row ends in a newline, so cells "A" and "B" give "A\tB\n". Field instructions and
// deleted text are skipped, and any other element is descended into.
void collectParagraph(const pugi::xml_node& node, std::string& out) {
    for (auto child : node.children()) {
        std::string_view name = child.name();
        if (name == "w:t") out += child.text().get();
        else if (name == "w:tab") out += '\t';
        else if (name == "w:br" || name == "w:cr") out += '\n';
        else if (name == "w:p") {
            // Paragraphs nested in text boxes and tables.
            std::string inner;
            collectParagraph(child, inner);
            // A newline goes before the nested paragraph only when out does not already end a
            // line.
            if (!inner.empty()) out += (out.empty() || out.back() == '\n' ? "" : "\n") + inner + "\n";
        } else if (name == "w:tc") {
            std::string cell;
            collectParagraph(child, cell);
            while (!cell.empty() && cell.back() == '\n') cell.pop_back();
            // The first cell of a row gets no leading tab because the row's buffer is still empty.
            if (!out.empty() && out.back() != '\n') out += '\t';
            out += cell;
        } else if (name == "w:tr") {
            std::string row;
            collectParagraph(child, row);
            out += row + "\n";
        } else if (name != "w:instrText" && name != "w:delText") {
            collectParagraph(child, out);
        }
    }
}
}  // namespace

// Reads only word/document.xml. Its declared size is checked against the 64 MiB limit before
// anything is inflated, and the read must fill exactly that many bytes. Each body-level paragraph,
// table or content control becomes one piece ending in a single newline; other children are
// skipped. The joined text is then normalised.
Extracted readDocx(const std::filesystem::path& file) {
    int error = 0;
    std::unique_ptr<zip_t, int (*)(zip_t*)> archive(zip_open(file.c_str(), ZIP_RDONLY, &error), zip_close);
    if (!archive) return failed("无法读取这份 Word 文件，文件可能已损坏或不是 .docx 格式");
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size must be known because the buffer below is allocated from it.
    if (zip_stat(archive.get(), "word/document.xml", 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        return failed("这份 Word 文件没有正文部分，可能已损坏");
    }
    if (stat.size > kDocxXmlLimit) return failed("这份 Word 文件的正文过大，无法读取");
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip_fopen(archive.get(), "word/document.xml", 0), zip_fclose);
    if (!entry) return failed("无法读取这份 Word 文件，文件可能已损坏或加密");
    std::string xml(static_cast<std::size_t>(stat.size), '\0');
    zip_int64_t got = zip_fread(entry.get(), xml.data(), xml.size());
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) return failed("无法读取这份 Word 文件，文件可能已损坏");

    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default)) {
        return failed("这份 Word 文件的正文格式有误，无法读取");
    }
    auto body = doc.child("w:document").child("w:body");
    if (!body) return failed("这份 Word 文件的正文格式有误，无法读取");
    std::string text;
    for (auto block : body.children()) {
        std::string_view name = block.name();
        std::string piece;
        if (name == "w:p") {
            collectParagraph(block, piece);
        } else if (name == "w:tbl" || name == "w:sdt") {
            collectParagraph(block, piece);
            while (!piece.empty() && piece.back() == '\n') piece.pop_back();
        } else {
            continue;
        }
        text += piece;
        text += '\n';
    }
    return succeeded(normalizeNewlines(std::move(text)));
}

Extracted decodePlainText(std::string_view bytes) {
    // A UTF-8 byte-order mark is dropped; UTF-16 files announce themselves the same way.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Text that passes the UTF-8 check is kept as is; only otherwise is GB18030 tried.
    if (validUtf8(bytes)) return succeeded(normalizeNewlines(std::string(bytes)));

    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return failed("无法识别这份文本文件的编码");
    // The guard closes the conversion descriptor on every return below.
    std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);
    // Starts at twice the input plus 16 bytes and grows on demand.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                auto used = static_cast<std::size_t>(dst - out.data());
                out.resize(out.size() * 2);
                // dst is rebuilt from the saved offset because resize may move the buffer.
                dst = out.data() + used;
                outLeft = out.size() - used;
                continue;
            }
            // Any conversion error other than a full buffer, such as an invalid or truncated
            // sequence, fails the whole file.
            return failed("无法识别这份文本文件的编码（既不是 UTF-8 也不是 GB18030）");
        }
    }
    // Shrinks to the bytes actually written.
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return succeeded(normalizeNewlines(std::move(out)));
}

}  // namespace tavio::extraction
