/*
 * Writes the extraction tests' input files: Pango lays out CJK text on Cairo surfaces to make a
 * PNG or a PDF with a text layer, and libzip packs a minimal WordprocessingML package. drawLines
 * is shared by the PNG and text-PDF writers. writeScannedPdf reads a PNG from disk, so a PNG made
 * by writeTextPng must exist before it is called. releaseDrawingCaches is meant to run once after
 * all drawing, from the tests' global environment, and the leak suppression below covers what
 * Cairo keeps anyway.
 */
#include "extraction/fixtures.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <fontconfig/fontconfig.h>
#include <zip.h>

#include <memory>
#include <stdexcept>

namespace tavio::testing {

namespace {
// Puts a newline between lines and none after the last; {"a","b"} gives "a\nb" and an empty list
// gives "".
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

void drawLines(cairo_t* cr, const std::vector<std::string>& lines, double pointSize, double x, double y) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    std::string font = "Noto Serif CJK SC " + std::to_string(static_cast<int>(pointSize));
    PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, joined(lines).c_str(), -1);
    pango_layout_set_spacing(layout, static_cast<int>(pointSize * 0.6 * PANGO_SCALE));
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The layout's top-left corner goes at (x, y) in the caller's user space, so any scale the
    // caller has set applies to both position and size.
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    // The description and layout are freed here; the Cairo context stays owned by the caller.
    pango_font_description_free(desc);
    g_object_unref(layout);
}
}  // namespace

void writeTextPng(const std::filesystem::path& file, const std::vector<std::string>& lines, int dpi, double pageHeight) {
    // 14 pt text on A4 width.
    double scale = dpi / 72.0;
    // When no height is given, it is 60 points plus 30 per line: three lines give 150 points,
    // which is 625 pixels at 300 dpi; the width is int(595 × 300 / 72) = 2479.
    if (pageHeight <= 0) pageHeight = 60 + 30.0 * static_cast<double>(lines.size());
    int width = static_cast<int>(595 * scale), height = static_cast<int>(pageHeight * scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The white fill comes before the scale and covers every pixel, so the text is black on white.
    cairo_paint(cr);
    // After scaling, drawing is in points, so the text starts 40 points in and 30 points down
    // whatever the dpi.
    cairo_scale(cr, scale, scale);
    drawLines(cr, lines, 14, 40, 30);
    // The context is destroyed before the surface is written, and the surface is freed before the
    // status check so that a failure still releases it.
    cairo_destroy(cr);
    auto status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write the PNG fixture");
}

void writeScannedPdf(const std::filesystem::path& file, const std::filesystem::path& png) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    // For a 2479-pixel-wide image the scale is about 0.24; the y offset is divided by the scale so
    // the image lands 40 points down the page after scaling.
    double scale = 595.0 / width;  // the page is A4 wide, the image fills its width
    cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), 595, 842);
    cairo_t* cr = cairo_create(pdf);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image, 0, 40 / scale);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Destroying the PDF surface finishes the document and writes the file, so the context must be
    // destroyed first.
    cairo_surface_destroy(pdf);
    cairo_surface_destroy(image);
    (void)height;
}

void writeTextPdf(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), 595, 842);
    cairo_t* cr = cairo_create(pdf);
    // No scale is set, so 12 pt text is placed at (60, 60) points, and Pango on a PDF surface
    // writes real text rather than pixels.
    drawLines(cr, lines, 12, 60, 60);
    cairo_destroy(cr);
    cairo_surface_destroy(pdf);
}

void writeDocx(const std::filesystem::path& file, const std::vector<std::string>& paragraphs,
               const std::vector<std::string>& tableRow) {
    // Each paragraph becomes a left-aligned bold run with preserved spaces; text is inserted
    // without XML escaping, so callers pass it already escaped.
    std::string body;
    for (const auto& p : paragraphs) {
        body += "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + p +
                "</w:t></w:r></w:p>";
    }
    // At most one table with one row is written, and only when cells are given; each cell holds a
    // single paragraph.
    if (!tableRow.empty()) {
        body += "<w:tbl><w:tr>";
        for (const auto& cell : tableRow) body += "<w:tc><w:p><w:r><w:t>" + cell + "</w:t></w:r></w:p></w:tc>";
        body += "</w:tr></w:tbl>";
    }
    static const std::string contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        body + "</w:body></w:document>";
    int error = 0;
    // ZIP_TRUNCATE replaces any existing file of the same name.
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot write the docx fixture");
    auto add = [&](const char* name, const std::string& text) {
        // With freep set to 0, libzip does not copy or free the buffer and reads it when the
        // archive is closed, so contentTypes and document must outlive zip_close, which they do.
        zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
        zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    };
    add("[Content_Types].xml", contentTypes);
    add("word/document.xml", document);
    // The entries are actually written at close, so a write failure shows up here.
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write the docx fixture");
}

// Resets the Pango default font map, then Cairo's static data, then fontconfig, so that each
// library is released after the one built on it.
void releaseDrawingCaches() {
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace tavio::testing

// Cairo keeps a few buffers of its PDF and PNG writers for the life of the process, which no
// call releases; they belong to the drawing library of the fixtures, not to the code under test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcairo.so\n"; }
