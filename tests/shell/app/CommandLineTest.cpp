// `lumora open` on documents written by other programs and on bad arguments.
#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "platform/foundation/Paths.h"
#include "shell/app/CommandLine.h"
#include "shell/app/FileKind.h"
#include "tests/support/TempFolder.h"

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

Outcome Lumora(std::vector<std::string> args) {
    std::ostringstream out, err;
    int status = lumora::app::RunCommandLine(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(OpenCommand, NamesTheKindOfEachFixture) {
    struct Case {
        const char* file;
        const char* kind;
    } cases[] = {
        {"fixtures/word/word_styles.doc", "compound file"},
        {"fixtures/word/word_styles.docx", "zip package"},
        {"fixtures/slides/slides_minimal.ppt", "compound file"},
        {"fixtures/sheet/sheet_numfmt.xlsx", "zip package"},
        {"fixtures/text/text_utf8_lf.txt", "plain text"},
        {"fixtures/text/text_cp1251.txt", "plain text"},
        {"fixtures/text/text_utf16le_nobom.txt", "plain text"},
        {"fixtures/text/text_nul_and_controls.txt", "plain text"},
        {"fixtures/text/text_empty.txt", "plain text"},
        {"fixtures/pictures/pic.png", "unknown"},
        {"fixtures/malformed/bad_random.xlsx", "unknown"},
        {"fixtures/malformed/bad_not_zip.docx", "plain text"},
        // The content decides, not the name.
        {"fixtures/malformed/wrong_ext_xls_named.xlsx", "compound file"},
        {"fixtures/malformed/wrong_ext_docx_named.doc", "zip package"},
    };
    for (const auto& c : cases) {
        Outcome r = Lumora({"open", c.file});
        EXPECT_EQ(r.status, 0) << c.file << ": " << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), std::string(c.file) + ": " + c.kind);
    }
}

TEST(OpenCommand, MissingFilesFoldersAndBadArgumentsGetOneLineErrors) {
    TempFolder dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errorStart;
    } cases[] = {
        {{"open", dir / "missing.doc"}, 1, "lumora: cannot open '" + (dir / "missing.doc") + "': no such file\n"},
        {{"open", dir.path()}, 1, "lumora: cannot open '" + dir.path() + "': it is a folder, not a file\n"},
        {{"open"}, 2, "lumora: open: no file given\n"},
        {{"open", "a", "b"}, 2, "lumora: open: more than one file given\n"},
        {{"open", "--frobnicate", "a"}, 2, "lumora: open: unknown option '--frobnicate'\n"},
        {{"dance"}, 2, "lumora: unknown command 'dance'\n"},
        {{}, 2, "usage: lumora"},
    };
    for (const auto& c : cases) {
        Outcome r = Lumora(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, c.errorStart.size()), c.errorStart);
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(OpenCommand, HelpListsTheCommands) {
    Outcome r = Lumora({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("open FILE"), std::string::npos);
}

TEST(FileKind, SignaturesNeedTheirWholeLength) {
    const uint8_t cfbPrefix[] = {0xD0, 0xCF, 0x11, 0xE0};
    EXPECT_NE(lumora::app::DetectFileKind(cfbPrefix, sizeof cfbPrefix), lumora::app::FileKind::CompoundFile);
    const uint8_t emptyZip[] = {'P', 'K', 5, 6, 0, 0, 0, 0};
    EXPECT_EQ(lumora::app::DetectFileKind(emptyZip, sizeof emptyZip), lumora::app::FileKind::ZipPackage);
}

}  // namespace

namespace {

TEST(OpenStreams, ListsEveryStreamWithItsSize) {
    Outcome r = Lumora({"open", "--streams", "fixtures/word/word_styles.doc"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Sizes as olefile reports them for this file.
    for (const char* line : {"/\t", "/WordDocument\tstream\t6725\n", "/1Table\tstream\t3369\n",
                             "/\\x05SummaryInformation\tstream\t340\n", "/\\x01CompObj\tstream\t106\n",
                             "password-protected: no\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(OpenStreams, SaysWhenADocumentIsPasswordProtected) {
    for (const char* file : {"fixtures/encrypted/enc_word_tables.doc", "fixtures/encrypted/enc_sheet_formulas.xls",
                             "fixtures/encrypted/enc_xor_word_tables.doc"}) {
        Outcome r = Lumora({"open", "--streams", file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("password-protected: yes\n"), std::string::npos) << file;
    }
}

TEST(OpenStreams, DamagedAndOtherFilesGetOneLineErrors) {
    for (const char* file : {"fixtures/malformed/bad_cfb_fat_loop.doc", "fixtures/malformed/bad_cfb_truncated.xls",
                             "fixtures/malformed/bad_cfb_dir_sector.doc", "fixtures/malformed/bad_cfb_sector_shift.doc",
                             "fixtures/word/word_styles.docx"}) {
        Outcome r = Lumora({"open", "--streams", file});
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_EQ(r.err.rfind("lumora: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(file), std::string::npos);
    }
}

}  // namespace

namespace {

TEST(OpenParts, ListsPartsWithContentTypesAndPackageRelationships) {
    Outcome r = Lumora({"open", "--parts", "fixtures/word/word_styles.docx"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"word/document.xml\tapplication/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\t7573\n",
          "[Content_Types].xml\tapplication/xml\t1763\n",
          "rel\trId3\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\t"
          "word/document.xml\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(OpenParts, BrokenPackagesAndOtherFilesGetOneLineErrors) {
    for (const char* file : {"fixtures/malformed/bad_truncated_60pct.docx", "fixtures/word/word_styles.doc",
                             "fixtures/malformed/bad_not_zip.docx"}) {
        Outcome r = Lumora({"open", "--parts", file});
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    }
}

}  // namespace
