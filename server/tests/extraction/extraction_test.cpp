// Text extraction from files made in the test: recognised Chinese from a drawn PNG and from
// a scanned (image-only) PDF, the text layer of a PDF, a .docx package, plain text in UTF-8
// and GB18030, and the failures of unreadable files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "extraction/extractor.hpp"
#include "extraction/fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using tavio::extraction::extractFile;

// Each test gets its own directory, named from the process id and the test name, so tests and
// parallel test processes never share files; TearDown removes it with everything the test wrote.
class Extraction : public ::testing::Test {
protected:
    void SetUp() override {
        // For example, pid 4242 running RecognisesChineseInADrawnImage uses
        // <temp>/tavio-extraction-4242-RecognisesChineseInADrawnImage.
        dir_ = fs::temp_directory_path() / ("tavio-extraction-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file(const std::string& name) const { return dir_ / name; }
    // Binary mode writes the bytes exactly as given, with no newline translation, which the
    // deliberately malformed files below depend on.
    void writeBytes(const fs::path& path, std::string_view bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path dir_;
};

class ReleaseDrawingCaches : public ::testing::Environment {
public:
    void TearDown() override { tavio::testing::releaseDrawingCaches(); }
};
// Google Test takes ownership of the environment and runs its TearDown once after every test; the
// variable exists only so that the registration runs during static initialisation.
const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new ReleaseDrawingCaches);

// These lines are both drawn for recognition and written as a PDF text layer, where they must come
// back joined by newlines.
const std::vector<std::string> kLines = {"民事起诉状", "原告张三与被告李四民间借贷纠纷", "请求判令被告归还借款五万元"};

// Recognition is judged on the words a lawyer would search for, not on every character.
void expectRecognised(const tavio::extraction::Extracted& got) {
    // An ASSERT in a helper returns only from the helper, so a failed extraction skips the word
    // checks, and the test is still marked failed.
    ASSERT_TRUE(got.ok) << got.error;
    // Each word is checked on its own, so one misread character elsewhere does not fail the test.
    for (const char* word : {"起诉状", "张三", "李四", "借款"}) {
        EXPECT_NE(got.text.find(word), std::string::npos) << "missing " << word << " in:\n" << got.text;
    }
}

TEST_F(Extraction, RecognisesChineseInADrawnImage) {
    tavio::testing::writeTextPng(file("scan.png"), kLines);
    expectRecognised(extractFile(file("scan.png"), "image/png"));
}

TEST_F(Extraction, RecognisesAScannedPdfPageAndReadsATextLayerAsIs) {
    tavio::testing::writeTextPng(file("page.png"), kLines);
    tavio::testing::writeScannedPdf(file("scanned.pdf"), file("page.png"));
    expectRecognised(extractFile(file("scanned.pdf"), "application/pdf"));

    // The text layer must come back exactly: lines joined by a single newline and no trailing
    // newline.
    tavio::testing::writeTextPdf(file("text.pdf"), kLines);
    auto got = extractFile(file("text.pdf"), "application/pdf");
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.text, "民事起诉状\n原告张三与被告李四民间借贷纠纷\n请求判令被告归还借款五万元");
}

TEST_F(Extraction, ReadsTheParagraphsAndTablesOfADocx) {
    // writeDocx pastes paragraph text into the XML unescaped, so the ampersand is given already
    // escaped and the extractor must unescape it; table cells are expected to be joined by a tab.
    tavio::testing::writeDocx(file("a.docx"), {"借款合同", "甲方：张三 &amp; 乙方：李四"}, {"借款金额", "50,000元"});
    auto got = extractFile(file("a.docx"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.text, "借款合同\n甲方：张三 & 乙方：李四\n借款金额\t50,000元");
}

// For the first case, the byte-order mark is dropped, each CRLF becomes a newline, and the
// trailing newline is removed: "借款\r\n五万元\r\n" gives "借款\n五万元".
TEST_F(Extraction, DecodesPlainTextAsUtf8OrGb18030) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"utf-8 with a byte-order mark and CRLF", "\xEF\xBB\xBF借款\r\n五万元\r\n", "借款\n五万元"},
        {"GB18030", "\xBD\xE8\xBF\xEE\xCE\xE5\xCD\xF2\xD4\xAA", "借款五万元"},
        {"ASCII", "IOU 50000", "IOU 50000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = tavio::extraction::decodePlainText(c.bytes);
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.text, c.text);
    }
    // These bytes are expected to decode in neither encoding, and the error must name the encoding
    // problem.
    auto broken = tavio::extraction::decodePlainText("\x80\xFF\xFF");
    EXPECT_FALSE(broken.ok);
    EXPECT_NE(broken.error.find("编码"), std::string::npos);
}

TEST_F(Extraction, UnreadableFilesFailWithAChineseReason) {
    // A PDF header followed by a bare object and garbage, so the file starts like a PDF but cannot
    // be parsed.
    writeBytes(file("damaged.pdf"), "%PDF-1.7\n1 0 obj << /Type /Catalog >>\ngarbage");
    tavio::testing::writeTextPdf(file("plain.pdf"), kLines);
    std::string command = "qpdf --encrypt secret owner 256 -- '" + file("plain.pdf").string() + "' '" +
                          file("locked.pdf").string() + "'";
    // The locked PDF is made by encrypting a valid one with qpdf under a user password; the assert
    // needs qpdf on the PATH and a zero exit status.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Each broken file begins with the right signature (a zip local header, the PNG magic) so that
    // only its body is unreadable.
    writeBytes(file("broken.docx"), "PK\x03\x04 not really a zip");
    writeBytes(file("broken.png"), "\x89PNG\r\n\x1a\n truncated");

    // The last case is a valid PDF declared as a zip, so it fails on the declared content type
    // rather than on its bytes.
    struct Case {
        const char* name;
        const char* contentType;
        std::string expected;
    } cases[] = {
        {"damaged.pdf", "application/pdf", std::string(tavio::extraction::kUnreadablePdf)},
        {"locked.pdf", "application/pdf", std::string(tavio::extraction::kUnreadablePdf)},
        {"broken.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "Word"},
        {"broken.png", "image/png", "图片"},
        {"plain.pdf", "application/zip", "不支持"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = extractFile(file(c.name), c.contentType);
        EXPECT_FALSE(got.ok);
        // Only a fragment of each error is required, so the wording around it can change.
        EXPECT_NE(got.error.find(c.expected), std::string::npos) << got.error;
    }
}

}  // namespace
