// The writer visitor's strings across record ends: characters cut into CONTINUE
// records that restart with the flags byte, never a UTF-16 character split, and
// the start of the last CONTINUE reported; checked on the bytes and by reading
// the string back with the record model's string reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlStringReader.h"
#include "base/cfb/SsrwOO.h"
#include "sheet/xls/XlWriterVisitor.h"
#include "tests/sheet/xls/XlWriterTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

XlString* Compressed(const std::string& text) {
    auto* s = new XlString();
    auto* buffer = static_cast<uint8_t*>(std::malloc(text.size() + 1));
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    s->SetText(buffer, uint32_t(text.size() + 1), uint32_t(text.size()), XlEncoding::Compressed);
    return s;
}

struct Written {
    std::vector<uint8_t> stream;
    uint32_t lastContinue = 0;
};

// An SST-like record holding filler bytes, then the string with a 16-bit count.
Written WriteAfterFiller(const XlString& string, uint32_t filler) {
    xlstest::InstallDefaultFileOps();
    TempFolder tmp;
    const std::string path = tmp / "strings.cfb";
    Written out;
    void* file = FileOps_fopen(path.c_str(), "w+b");
    {
        SsrwOORootStorage root;
        root.Create(file);
        std::unique_ptr<SsrwOOStorageStream> stream(root.CreateStream(u"Workbook"));
        XlWriterVisitor writer(stream.get());
        writer.BeginRecord(0x00FC, 0);
        for (uint32_t i = 0; i < filler; ++i) stream->WriteUInt8(0xAA);
        uint32_t limit = writer.RecordLimit();
        out.lastContinue = writer.WriteXLUnicodeString16(string, limit);
        writer.EndRecord();
        stream.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
    out.stream = xlstest::ReadCompoundStream(path);
    return out;
}

std::u16string Text(const XlString& s) {
    std::u16string out;
    for (uint32_t i = 0; i < s.CharCount(); ++i) out += char16_t(s.CharAt(i));
    return out;
}

TEST(XlWriterVisitorStrings, CharactersCutAtRecordEndsAndReadBack) {
    struct Case {
        const char* name;
        XlString* string;
        uint32_t filler;
        std::vector<uint32_t> payloads;  // of the SST record and each CONTINUE
        uint8_t continueFlags;
    };
    std::u16string wide10;
    for (int i = 0; i < 10; ++i) wide10 += char16_t(0x4E00 + i);
    std::u16string wide9000;
    for (int i = 0; i < 9000; ++i) wide9000 += char16_t(0x0400 + i % 200);
    const Case cases[] = {
        // 9 bytes of room for 20 bytes of characters: 4 characters fit, the
        // record ends one byte early.
        {"UTF-16, odd room", xlstest::Wide(wide10), 8224 - 3 - 9, {8223, 13}, 0x01},
        {"8-bit, cut after 4 characters", Compressed("abcdefghij"), 8224 - 3 - 4, {8224, 7}, 0x00},
        {"fits in its record", Compressed("abcdefghij"), 0, {13}, 0x00},
        // 8221 bytes of room (odd) in the first, 8223 in the next.
        {"UTF-16 over two CONTINUE records", xlstest::Wide(wide9000), 0, {8223, 8223, 1 + 2 * (9000 - 4110 - 4111)},
         0x01},
        // The count and flags byte do not fit: the string starts in a CONTINUE.
        {"no room for the count", Compressed("xyz"), 8223, {8223, 6}, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<XlString> string(c.string);
        const Written w = WriteAfterFiller(*string, c.filler);

        // The physical records: their payload sizes, each CONTINUE's first byte.
        std::vector<uint32_t> payloads;
        std::vector<uint32_t> starts;
        for (size_t p = 0; p + 4 <= w.stream.size();) {
            const uint16_t number = xlstest::U16(w.stream, p);
            const uint32_t length = xlstest::U16(w.stream, p + 2);
            EXPECT_EQ(number, starts.empty() ? 0x00FC : 0x003C);
            EXPECT_LE(length, 8224u);
            payloads.push_back(length);
            starts.push_back(uint32_t(p));
            p += 4 + length;
        }
        EXPECT_EQ(payloads, c.payloads);
        EXPECT_EQ(w.lastContinue, starts.size() > 1 ? starts.back() : 0u);
        // A CONTINUE cut inside the characters restarts with the flags byte.
        const bool cutBeforeCount = c.filler + 3 > 8224;
        for (size_t k = 1; k < starts.size() && !cutBeforeCount; ++k)
            EXPECT_EQ(w.stream[starts[k] + 4], c.continueFlags);

        // The record model's reader joins the pieces into the same text.
        TempFolder tmp;
        const std::string path = tmp / "back.cfb";
        xlstest::WriteCompoundFile(path, w.stream);
        void* file = FileOps_fopen(path.c_str(), "rb");
        {
            SsrwOORootStorage root;
            root.Open(file, SSRW_READ);
            std::unique_ptr<SsrwOOStorageStream> in(root.OpenStream(u"Workbook"));
            // Positioned where the string starts: after the filler, or at the
            // CONTINUE payload when the count did not fit.
            uint32_t at = 4 + c.filler;
            uint32_t recordEnd = 4 + payloads[0];
            if (cutBeforeCount) {
                at = starts[1] + 4;
                recordEnd = starts[1] + 4 + payloads[1];
            }
            in->Seek(int32_t(at), 0);
            XlStringReader reader;
            XlString back;
            reader.Read(in.get(), recordEnd, &back);
            EXPECT_EQ(Text(back), Text(*string));
            in.reset();
            root.Close(false);
        }
        FileOps_fclose(file);
    }
}

}  // namespace
