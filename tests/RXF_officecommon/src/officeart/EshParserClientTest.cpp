// The parser and record writer with a format's client visitor installed: a client
// that consumes a record replaces the shared read or write, one that consumes
// nothing leaves it; and the log entries of payloads whose lengths disagree.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "RXF_officecommon/src/officeart/EshParser/EshParserVisitor.h"
#include "RXF_officecommon/src/officeart/EshRecordWriterVisitor.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "EshTestStream.h"
#include "base/core/ChLog.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"
#include "tests/support/TempFolder.h"

namespace {

std::vector<uint8_t> SpRecord() {
    std::vector<uint8_t> b;
    Put16(b, 0x0012);
    Put16(b, 0xF00A);
    Put32(b, 8);
    Put32(b, 0x401);
    Put32(b, 0xA00);
    return b;
}

// Reads (or writes) shape records itself when told to; sees everything else.
class Client : public EshClientDataModelVisitor {
public:
    explicit Client(SsrwOOStream& s, bool consume) : m_stream(s), m_consume(consume) {}
    int seen = 0;
    bool Visit(EshSp& sp) override {
        ++seen;
        if (m_consume) {
            m_stream.Seek(8, 1);
            sp.shapeId = 77;
        }
        return true;
    }

private:
    SsrwOOStream& m_stream;
    bool m_consume;
};

}  // namespace

TEST(EshParserClient, ClientFirstThenSharedRead) {
    for (bool consume : {false, true}) {
        EshTestStream s(SpRecord());
        EshParserVisitor parser(*s, nullptr);
        auto* client = new Client(*s, consume);
        parser.SetClientVisitor(client);
        EshSp sp;
        EshHeader h;
        parser.ReadHeader(h, 0);
        sp.SetHeader(h);
        parser.SeekPayload(sp);
        EXPECT_TRUE(sp.Accept(parser));
        EXPECT_EQ(client->seen, 1);
        EXPECT_EQ(sp.shapeId, consume ? 77u : 0x401u) << consume;
        EXPECT_EQ(sp.fHaveAnchor, consume ? 0 : 1);
        EshDg dg;  // records the client has no visit for reach the shared read
        EXPECT_TRUE(dg.Accept(parser));
    }
}

TEST(EshParserClient, ClientWritesInsteadOfTheSharedWriter) {
    class Writer : public EshClientDataModelVisitor {
    public:
        explicit Writer(SsrwOOStream& s) : m_stream(s) {}
        bool Visit(EshSp&) override {
            uint32_t n = 3;
            m_stream.Write("abc", n);
            return true;
        }

    private:
        SsrwOOStream& m_stream;
    };
    EshTestStream s(256u);
    EshRecordWriterVisitor writer(&*s);
    writer.SetClientVisitor(new Writer(*s));
    EshSp sp;
    writer.WriteRecord(sp);
    auto out = s.Bytes(s->Tell());
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(Get32(out, 4), 3u);
    EXPECT_EQ(out[8], 'a');
    EshDg dg;
    writer.WriteRecord(dg);  // no client visit: the shared payload
    EXPECT_EQ(s->Tell(), 11u + 16u);
}

TEST(EshParserClient, LengthMismatchesAreLoggedAndRepaired) {
    TempFolder dir;
    VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
    const std::string path = dir / "drawing.log";
    ASSERT_TRUE(ChLogOpen(path.c_str()));
    auto quickTime = [](uint32_t length) {
        std::vector<uint8_t> b;
        Put16(b, 0x0013);
        Put16(b, 0xF121);
        Put32(b, length);
        Put16(b, 0xC112);
        Put32(b, 4);
        b.insert(b.end(), {1, 2, 3, 4, 9, 9});
        return b;
    };
    uint32_t ends[2];
    for (int i = 0; i < 2; ++i) {
        EshTestStream s(quickTime(i == 0 ? 10 : 12));
        EshParserVisitor parser(*s, nullptr);
        EshQuickTimeData q;
        EshHeader h;
        parser.ReadHeader(h, 0);
        q.SetHeader(h);
        q.Accept(parser);
        EXPECT_EQ(q.GetData().size, 4u);
        ends[i] = s->Tell();
    }
    ChLogClose();
    EXPECT_EQ(ends[0], 18u);
    EXPECT_EQ(ends[1], 20u);  // repositioned at the record's end
    std::ifstream in(path, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("Quick time data has invalid length."), std::string::npos) << log;
    EXPECT_NE(log.find("Esher Record Length NOT as expected!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Quick time data has invalid length."), log.rfind("Quick time data has invalid length."));
}
