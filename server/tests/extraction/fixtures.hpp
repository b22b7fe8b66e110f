#pragma once
// Files the extraction tests read, made in the test itself: Chinese text drawn with a CJK
// font (Noto from the system fonts), an image-only "scanned" PDF of such a drawing, a PDF
// with a real text layer, and a .docx package.

#include <filesystem>
#include <string>
#include <vector>

namespace tavio::testing {

// A PNG of `lines` drawn in black on white at `dpi`, in a CJK serif font, A4 wide and as
// tall as the lines need (or `pageHeight` points).
void writeTextPng(const std::filesystem::path& file, const std::vector<std::string>& lines, int dpi = 300,
                  double pageHeight = 0);
// A PDF whose only page shows the PNG as an image (no text layer), as a scanner makes it.
void writeScannedPdf(const std::filesystem::path& file, const std::filesystem::path& png);
// A PDF with the lines as real text.
void writeTextPdf(const std::filesystem::path& file, const std::vector<std::string>& lines);
// A .docx whose body has one paragraph per line (and a table row of two cells when given).
void writeDocx(const std::filesystem::path& file, const std::vector<std::string>& paragraphs,
               const std::vector<std::string>& tableRow = {});

// Frees the font and drawing caches that Cairo, Pango and fontconfig keep for the process,
// so that the leak checker sees only the program's own allocations.
void releaseDrawingCaches();

}  // namespace tavio::testing
