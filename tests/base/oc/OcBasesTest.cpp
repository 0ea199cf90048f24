// The record reader and writer bases: byte buffers, stream copies in pieces,
// counted strings and byte blocks with their short-read codes, marks, and
// delayed pictures loaded through a stand-in OfficeArt reader.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/cfb/SsrwOO.h"
#include "base/core/ChByteBuffer.h"
#include "base/core/CsException.h"
#include "base/core/CsString.h"
#include "base/oc/OcBinaryData.h"
#include "base/oc/OcBinaryReader.h"
#include "base/oc/OcStreamHelpers.h"
#include "base/oc/OcSummary.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace {

int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

// A stream over a byte vector that records the sizes of its reads and writes.
class RecordingStream : public SsrwOOStream {
public:
    std::vector<uint8_t> data;
    uint32_t pos = 0;
    std::vector<uint32_t> reads, writes;

    void Seek(int32_t offset, int origin) override {
        int64_t base = origin == 0 ? 0 : origin == 1 ? pos : int64_t(data.size());
        pos = uint32_t(base + offset);
    }
    uint32_t Tell() override { return pos; }
    void Read(void* buffer, uint32_t& count) override {
        uint32_t n = pos < data.size() ? std::min<uint32_t>(count, uint32_t(data.size()) - pos) : 0;
        if (n) std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        count = n;
        reads.push_back(n);
    }
    template <class T>
    T Get() {
        T v{};
        if (pos + sizeof v > data.size()) throw CsException(15);
        std::memcpy(&v, data.data() + pos, sizeof v);
        pos += sizeof v;
        return v;
    }
    uint8_t ReadUInt8() override { return Get<uint8_t>(); }
    int16_t ReadInt16() override { return Get<int16_t>(); }
    uint16_t ReadUInt16() override { return Get<uint16_t>(); }
    uint32_t ReadUInt32() override { return Get<uint32_t>(); }
    int32_t ReadInt32() override { return Get<int32_t>(); }
    float ReadFloat() override { return Get<float>(); }
    double ReadDouble() override { return Get<double>(); }
    char16_t ReadWChar() override { return Get<char16_t>(); }
    void ReadWString(uint32_t& count, char16_t* buffer) override {
        uint32_t i = 0;
        for (; i < count; ++i) {
            buffer[i] = Get<char16_t>();
            if (buffer[i] == 0) break;
        }
        count = i;
    }
    void ReadString(uint32_t& count, char*) override { count = 0; }
    int Close(bool) override { return 0; }
    void SetClassId(const SsrwClsid&) override {}
    SsrwOOStatInfo* GetStat() override { return nullptr; }
    uint32_t Remaining() override { return pos < data.size() ? uint32_t(data.size()) - pos : 0; }
    void Write(const void* buffer, uint32_t& count) override {
        const uint8_t* b = static_cast<const uint8_t*>(buffer);
        data.insert(data.begin() + pos, b, b + count);
        pos += count;
        writes.push_back(count);
    }
    template <class T>
    void Put(T v) {
        uint32_t n = sizeof v;
        Write(&v, n);
    }
    void WriteUInt8(uint8_t v) override { Put(v); }
    void WriteInt16(int16_t v) override { Put(v); }
    void WriteUInt16(uint16_t v) override { Put(v); }
    void WriteUInt32(uint32_t v) override { Put(v); }
    void WriteInt32(int32_t v) override { Put(v); }
    void WriteFloat(uint32_t v) override { Put(v); }
    void WriteDouble(uint64_t v) override { Put(v); }
    void WriteWChar(char16_t v) override { Put(v); }
    void WriteWString(const char16_t* units, uint32_t& count) override { Write(units, count = count * 2), count /= 2; }
};

// --- OcBinaryData -----------------------------------------------------------

TEST(OcBinaryData, EqualsComparesTagsOnlyWhenThereAreBytes) {
    OcBinaryData a, b;
    a.tag = 1;
    b.tag = 2;
    EXPECT_TRUE(a.Equals(b));
    const uint8_t x = 7;
    a.Assign(&x, 1);
    b.Assign(&x, 1);
    EXPECT_FALSE(a.Equals(b));
    b.tag = 1;
    EXPECT_TRUE(a.Equals(b));
    const uint8_t y = 8;
    b.Assign(&y, 1);
    EXPECT_FALSE(a.Equals(b));
}

TEST(OcBinaryData, ReserveReallocatesOnlyWhenGrowing) {
    OcBinaryData d;
    const uint8_t src[3] = {1, 2, 3};
    d.Assign(src, 3);
    EXPECT_EQ(d.Reserve(2), 3u);
    EXPECT_EQ(d.size, 3u);
    EXPECT_EQ(d.bytes[2], 3);
    EXPECT_EQ(d.Reserve(8), 8u);
    EXPECT_EQ(d.size, 0u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(d.bytes[i], 0) << i;
}

TEST(OcBinaryData, DetachOwnedHandsTheBlockOverAndViewedGivesACopy) {
    uint8_t viewed[4] = {9, 8, 7, 6};
    OcBinaryData v;
    v.Attach(viewed, 4);
    EXPECT_FALSE(v.owns);
    std::unique_ptr<uint8_t[]> copy(v.Detach());
    ASSERT_NE(copy.get(), viewed);
    EXPECT_EQ(std::memcmp(copy.get(), viewed, 4), 0);
    EXPECT_EQ(v.bytes, viewed);
    EXPECT_EQ(v.size, 4u);
    v.Clear();  // never frees viewed bytes
    EXPECT_EQ(viewed[0], 9);

    OcBinaryData o;
    o.tag = 5;
    o.Assign(viewed, 4);
    uint8_t* raw = o.bytes;
    std::unique_ptr<uint8_t[]> taken(o.Detach());
    EXPECT_EQ(taken.get(), raw);
    EXPECT_EQ(o.bytes, nullptr);
    EXPECT_EQ(o.size + o.capacity + o.tag, 0u);
}

TEST(OcBinaryData, AssignmentIsADeepCopyOfTheWholeCapacity) {
    uint8_t viewed[4] = {1, 2, 3, 4};
    OcBinaryData src;
    src.Attach(viewed, 4);
    src.size = 2;
    src.tag = 9;
    OcBinaryData dst;
    dst.Assign(viewed, 1);
    dst = src;
    EXPECT_TRUE(dst.owns);
    EXPECT_NE(dst.bytes, viewed);
    EXPECT_EQ(dst.size, 2u);
    EXPECT_EQ(dst.capacity, 4u);
    EXPECT_EQ(dst.bytes[3], 4);
    EXPECT_TRUE(dst.Equals(src));
    dst = dst;
    EXPECT_EQ(dst.bytes[3], 4);
    OcBinaryData copied(dst);
    EXPECT_NE(copied.bytes, dst.bytes);
    EXPECT_TRUE(copied.Equals(dst));
}

// --- Stream copies ----------------------------------------------------------

class PlainWriter : public OcBinaryWriter {
public:
    void WriteFormatHeader() override {}
    void WriteFormatTrailer() override {}
    bool ScratchFreed() const { return scratch == nullptr; }
};

TEST(OcBinaryWriter, CopyStreamDataReadsAndWritesIn4000BytePieces) {
    struct Case { uint32_t count; uint32_t available; std::vector<uint32_t> pieces; };
    const Case cases[] = {
        {4000, 9000, {4000}},
        {4001, 9000, {4000, 1}},
        {0, 9000, {0}},
        {8001, 9000, {4000, 4000, 1}},
        {9000, 5000, {4000, 1000, 0}},  // the source ends early: writes follow the reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        RecordingStream src, dst;
        for (uint32_t i = 0; i < c.available; ++i) src.data.push_back(uint8_t(i * 7));
        PlainWriter w;
        w.CopyStreamData(&dst, &src, c.count);
        EXPECT_EQ(src.reads, c.pieces);
        EXPECT_EQ(dst.writes, c.pieces);
        uint32_t copied = std::min(c.count, c.available);
        ASSERT_EQ(dst.data.size(), copied);
        EXPECT_TRUE(std::equal(dst.data.begin(), dst.data.end(), src.data.begin()));
        EXPECT_TRUE(w.ScratchFreed());
    }
}

// --- Counted strings and byte blocks ----------------------------------------

TEST(OcStreamHelpers, CountedStringRoundTripAndLimit) {
    RecordingStream s;
    CsString text(u"Zeichen \u00e4\u20ac");
    WriteCountedString16(&s, text);
    WriteCountedString16(&s, CsString());
    EXPECT_EQ(s.data.size(), 2u + 2 * text.GetLength() + 2u);
    EXPECT_EQ(s.data[0], text.GetLength());
    s.pos = 0;
    CsString back, empty(u"old");
    ReadCountedString16(&s, back);
    ReadCountedString16(&s, empty);
    EXPECT_TRUE(back == text);
    EXPECT_EQ(empty.GetLength(), 0u);

    RecordingStream big;
    CsString longText;
    longText.SetLength(65536);
    for (uint32_t i = 0; i < 65536; ++i) longText.GetBuffer()[i] = u'x';
    EXPECT_EQ(CodeOf([&] { WriteCountedString16(&big, longText); }), OcError::StringTooLong);
    EXPECT_TRUE(big.data.empty());
    longText.Truncate(65535);
    WriteCountedString16(&big, longText);
    EXPECT_EQ(big.data.size(), 2u + 2 * 65535);
}

TEST(OcStreamHelpers, CountedStringShortReads) {
    // Count 4, but a NUL unit after two units; then a count beyond the data.
    uint8_t bytes[] = {4, 0, 'a', 0, 'b', 0, 0, 0, 'c', 0};
    uint8_t* p = bytes;
    std::unique_ptr<SsrwOOMemoryStream> m(SsrwOOMemoryStream::Create(p, sizeof bytes));
    CsString s;
    EXPECT_EQ(CodeOf([&] { ReadCountedString16(m.get(), s); }), OcError::ShortCountedString);
    uint8_t cut[] = {9, 0, 'a', 0};
    uint8_t* q = cut;
    std::unique_ptr<SsrwOOMemoryStream> m2(SsrwOOMemoryStream::Create(q, sizeof cut));
    EXPECT_EQ(CodeOf([&] { ReadCountedString16(m2.get(), s); }), 15);  // the stream's end passes through
}

TEST(OcStreamHelpers, ReadBytesShortReadEmptiesTheBuffer) {
    uint8_t bytes[] = {1, 2, 3, 4, 5};
    uint8_t* p = bytes;
    std::unique_ptr<SsrwOOMemoryStream> m(SsrwOOMemoryStream::Create(p, sizeof bytes));
    ChByteBuffer buf;
    ReadBytes(m.get(), buf, 3);
    ASSERT_EQ(buf.Size(), 3u);
    EXPECT_EQ(buf.Data()[2], 3);
    EXPECT_EQ(CodeOf([&] { ReadBytes(m.get(), buf, 3); }), OcError::ShortBytes);
    EXPECT_EQ(buf.Size(), 0u);
    // A huge count from a damaged record allocates nothing.
    m->Seek(0, 0);
    EXPECT_EQ(CodeOf([&] { ReadBytes(m.get(), buf, 0xFFFFFFF0u); }), OcError::ShortBytes);
    EXPECT_EQ(buf.Size(), 0u);
    ReadBytes(m.get(), buf, 0);
    EXPECT_EQ(buf.Size(), 0u);
    EXPECT_EQ(m->Tell(), 0u);
}

TEST(OcStreamHelpers, CountedStringThroughACompoundFileStream) {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
    lmstring tmp = FileOps_TemporaryFileNamed(lmstring("lumora_oc_counted.cfb"));
    std::string path = FileOps_PathToUtf8(tmp);
    CsString text(u"Title \u65e5\u672c");
    {
        void* h = FileOps_fopen(path.c_str(), "w+b");
        ASSERT_NE(h, nullptr);
        SsrwOORootStorage root;
        root.Create(h);
        std::unique_ptr<SsrwOOStorageStream> st(root.CreateStream("Strings"));
        WriteCountedString16(st.get(), text);
        st->WriteUInt32(0xDEADBEEF);
        st.reset();
        root.Close(false);
        FileOps_fclose(h);
    }
    void* h = FileOps_fopen(path.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    SsrwOORootStorage root;
    root.Open(h, SSRW_READ);
    std::unique_ptr<SsrwOOStorageStream> st(root.OpenStream("Strings"));
    EXPECT_EQ(std::unique_ptr<SsrwOOStatInfo>(st->GetStat())->GetSize(), 2 + 2 * text.GetLength() + 4);
    CsString back;
    ReadCountedString16(st.get(), back);
    EXPECT_TRUE(back == text);
    EXPECT_EQ(st->ReadUInt32(), 0xDEADBEEFu);
    st.reset();
    root.Close(false);
    FileOps_fclose(h);
    FileOps_DeleteFile(tmp);
}

// --- Marks, positions and delayed pictures through stand-ins ----------------

}  // namespace

class EshObject {
public:
    uint16_t type = 0;
    std::vector<uint8_t> payload;
};

namespace {

struct StandInRoot : OcEshRoot {
    std::vector<std::pair<uint16_t, uint16_t>> children;
    uint32_t GetChildCount() const override { return uint32_t(children.size()); }
    uint16_t GetChildType(uint32_t n) const override { return children.at(n).first; }
    uint16_t GetChildInstance(uint32_t n) const override { return children.at(n).second; }
};

struct Log {
    std::vector<std::string> calls;
    int live = 0;
};

// Reads one 8-byte header (type, instance, length) and the record's bytes.
struct StandInReader : OcEshReader {
    Log* log;
    SsrwOOStream* stream = nullptr;
    OcEshObjectFactory* factory = nullptr;
    std::vector<uint32_t> state{1, 2, 3};
    EshObject* current = nullptr;
    uint32_t length = 0;
    explicit StandInReader(Log* l) : log(l) { ++log->live; }
    ~StandInReader() override { --log->live; }
    void SetObjectFactory(OcEshObjectFactory* f) override { factory = f; log->calls.push_back("factory"); }
    void Attach(SsrwOOStream* s) override { stream = s; log->calls.push_back("attach@" + std::to_string(s->Tell())); }
    OcEshRoot* CreateRoot() override { return new StandInRoot; }
    void ReadRoot(OcEshRoot* root) override {
        uint16_t type = stream->ReadUInt16(), instance = stream->ReadUInt16();
        length = stream->ReadUInt32();
        static_cast<StandInRoot*>(root)->children.push_back({type, instance});
        log->calls.push_back("root");
    }
    void ReadObject(EshObject* target) override {
        target->payload.resize(length);
        uint32_t n = length;
        stream->Read(target->payload.data(), n);
        if (n < length) throw CsException(15);
        log->calls.push_back("object");
    }
    void Reset() override { stream = nullptr; log->calls.push_back("reset"); }
    void SaveState(OcEshMarkPayload& p) override { p.words = state; }
    void RestoreState(const OcEshMarkPayload& p) override { state = p.words; }
    void PositionAtChild(EshObject* record, int32_t index) override {
        if (record != current) throw CsException(CsError::OutOfRange);
        log->calls.push_back("child" + std::to_string(index));
    }
    void ResetToChild(EshObject*, int32_t index) override { log->calls.push_back("reset-child" + std::to_string(index)); }
};

struct StandInFactory : OcEshObjectFactory {
    uint16_t makes = 0xF01E;
    EshObject* Create(uint16_t type, uint16_t) override {
        if (type != makes) return nullptr;
        auto* o = new EshObject;
        o->type = type;
        return o;
    }
};

struct StandInEntry : OcEshBlipEntry {
    uint32_t refs = 1;
    int32_t offset = -1;
    std::unique_ptr<EshObject> blip;
    int setCalls = 0;
    uint32_t GetRefCount() const override { return refs; }
    int32_t GetDelayOffset() const override { return offset; }
    void SetDelayOffset(int32_t o) override { offset = o; }
    void SetBlip(EshObject* b) override { blip.reset(b); ++setCalls; }
};

class StandInBinaryReader : public OcBinaryReader {
public:
    Log log;
    StandInReader main{&log};
    StandInFactory factory;
    SsrwOORootStorage* GetRootStorage() override { return nullptr; }
    OcEshObjectFactory* GetEshObjectFactory() override { return &factory; }
    OcEshReader* GetEshReader() override { return &main; }
    OcEshReader* CreateEshReader() override { return new StandInReader(&log); }
};

RecordingStream DelayStream() {
    RecordingStream s;
    s.data.assign(10, 0xAA);  // other pictures before ours
    const uint8_t header[] = {0x1E, 0xF0, 0x00, 0x00, 3, 0, 0, 0};
    s.data.insert(s.data.end(), header, header + 8);
    s.data.insert(s.data.end(), {'p', 'n', 'g'});
    return s;
}

TEST(OcBinaryReader, MarksNeedAMarkAndCarryTheDrawingReaderState) {
    StandInBinaryReader r;
    EXPECT_EQ(CodeOf([&] { r.GetMark(nullptr); }), CsError::OutOfRange);
    EXPECT_EQ(CodeOf([&] { r.SetMark(nullptr); }), CsError::OutOfRange);
    OcMark mark;
    r.GetMark(&mark);
    r.main.state = {9};
    r.SetMark(&mark);
    EXPECT_EQ(r.main.state, (std::vector<uint32_t>{1, 2, 3}));
    EshObject current, other;
    r.main.current = &current;
    r.PositionAtChild(&current, 2);
    EXPECT_EQ(CodeOf([&] { r.PositionAtChild(&other, 0); }), CsError::OutOfRange);
    r.ResetToChild(&other, 4);
    EXPECT_EQ(r.log.calls, (std::vector<std::string>{"child2", "reset-child4"}));
}

TEST(OcBinaryReader, DelayedPictureIsReadFromItsOffsetAndHandedToTheEntry) {
    StandInBinaryReader r;
    RecordingStream delay = DelayStream();
    StandInEntry entry;
    entry.offset = 10;
    r.LoadDelayedBlip(&entry, &delay);
    ASSERT_NE(entry.blip, nullptr);
    EXPECT_EQ(entry.blip->type, 0xF01E);
    EXPECT_EQ(std::string(entry.blip->payload.begin(), entry.blip->payload.end()), "png");
    EXPECT_EQ(entry.offset, -1);
    EXPECT_EQ(r.log.calls, (std::vector<std::string>{"factory", "attach@10", "root", "object", "reset"}));
    EXPECT_EQ(r.log.live, 1);  // only the format's own reader is left
}

TEST(OcBinaryReader, DelayedPictureCases) {
    struct Case { const char* name; uint32_t refs; int32_t offset; uint16_t makes; bool loaded; int sets; };
    const Case cases[] = {
        {"no references", 0, 10, 0xF01E, false, 0},
        {"already in memory", 1, -1, 0xF01E, false, 0},
        {"factory makes none", 1, 10, 0xF01F, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInBinaryReader r;
        r.factory.makes = c.makes;
        RecordingStream delay = DelayStream();
        StandInEntry entry;
        entry.refs = c.refs;
        entry.offset = c.offset;
        r.LoadDelayedBlip(&entry, &delay);
        EXPECT_EQ(entry.blip != nullptr, c.loaded);
        EXPECT_EQ(entry.setCalls, c.sets);
        if (c.sets) EXPECT_EQ(entry.offset, -1);
        else EXPECT_EQ(entry.offset, c.offset);
        EXPECT_EQ(r.log.live, 1);
    }
}

TEST(OcBinaryReader, TruncatedDelayStreamFreesTheReaderAndKeepsTheOffset) {
    StandInBinaryReader r;
    RecordingStream delay = DelayStream();
    delay.data.resize(delay.data.size() - 2);  // the picture's bytes are cut
    StandInEntry entry;
    entry.offset = 10;
    EXPECT_EQ(CodeOf([&] { r.LoadDelayedBlip(&entry, &delay); }), 15);
    EXPECT_EQ(entry.offset, 10);
    EXPECT_EQ(r.log.live, 1);
    EXPECT_EQ(r.log.calls.back(), "reset");
}

// --- Document properties through the bases ---------------------------------

std::string TextOf(const OcText& t) {
    std::string out;
    for (uint32_t i = 0; i < t.length; ++i) out += char(t.UnitAt(i));
    return out;
}

class FileReader : public StandInBinaryReader {
public:
    SsrwOORootStorage* root = nullptr;
    SsrwOORootStorage* GetRootStorage() override { return root; }
};

class FileWriter : public PlainWriter {
public:
    SsrwOORootStorage* root = nullptr;
    SsrwOORootStorage* GetOutputRoot() override { return root; }
};

TEST(OcBinaryReader, SummaryIsReadFromTheFileAndWrittenToTheOutput) {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
    OcSummary summary;
    {
        void* h = FileOps_fopen("fixtures/word/word_tables.doc", "rb");
        ASSERT_NE(h, nullptr);
        SsrwOORootStorage root;
        root.Open(h, SSRW_READ);
        FileReader r;
        EXPECT_EQ(CodeOf([&] { r.ReadSummary(&summary); }), CsError::MissingObject);
        r.root = &root;
        EXPECT_EQ(CodeOf([&] { r.ReadSummary(nullptr); }), CsError::MissingObject);
        r.ReadSummary(&summary);
        root.Close(false);
        FileOps_fclose(h);
    }
    // Values as olefile lists them for this document.
    EXPECT_EQ(TextOf(summary.title), "Tables");
    EXPECT_EQ(TextOf(summary.author), "Lumora fixture generator");

    lmstring tmp = FileOps_TemporaryFileNamed(lmstring("lumora_oc_summary.cfb"));
    std::string path = FileOps_PathToUtf8(tmp);
    {
        void* h = FileOps_fopen(path.c_str(), "w+b");
        ASSERT_NE(h, nullptr);
        SsrwOORootStorage root;
        root.Create(h);
        FileWriter w;
        EXPECT_EQ(CodeOf([&] { w.WriteSummary(&summary); }), CsError::MissingObject);
        w.root = &root;
        w.WriteSummary(&summary);
        root.Close(false);
        FileOps_fclose(h);
    }
    void* h = FileOps_fopen(path.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    SsrwOORootStorage root;
    root.Open(h, SSRW_READ);
    FileReader r;
    r.root = &root;
    OcSummary back;
    r.ReadSummary(&back);
    EXPECT_EQ(TextOf(back.title), "Tables");
    EXPECT_EQ(TextOf(back.author), "Lumora fixture generator");
    root.Close(false);
    FileOps_fclose(h);
    FileOps_DeleteFile(tmp);
}

}  // namespace
