// Payloads of the records a workbook carries for add-ins, custom menus, mail
// routing and publish-and-subscribe editions (with the edition section they
// share). Nothing interprets them; they are read so that a saved workbook keeps them.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {

constexpr int32_t kAddMenuFixed = 6;
constexpr int32_t kDelMenuWithoutCount = 5;
constexpr uint16_t kDelMenuNamed = 0xFFFF;
constexpr int32_t kPubFixed = 44;
constexpr int32_t kSubFixed = 50;

// count 8-bit characters, never more than the record still holds.
XlString* ReadChars(XlParserVisitor& v, uint32_t count) {
    count = std::min(count, v.Left());
    auto text = std::make_unique<XlString>();
    uint8_t* bytes = static_cast<uint8_t*>(std::calloc(size_t(count) + 1, 1));
    if (!bytes) throw CsException(CsError::OutOfRange);
    text->SetText(bytes, count + 1, count, XlEncoding::Compressed);
    v.ReadBytes(bytes, count);
    return text.release();
}

// A counted 8-bit text: count includes a closing zero byte, which is dropped.
XlString* ReadCounted(XlParserVisitor& v, uint32_t count) {
    if (count == 0) return nullptr;
    XlString* text = ReadChars(v, count - 1);
    v.Skip(std::min(1u, v.Left()));
    return text;
}

// A block of at most what the record still holds; size comes back as read.
uint8_t* ReadBlock(XlParserVisitor& v, uint32_t& size) {
    size = std::min(size, v.Left());
    if (size == 0) return nullptr;
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    v.ReadBytes(block.get(), size);
    return block.release();
}

// The bytes of a text as stored: one a character, or two for UTF-16 texts.
std::vector<uint8_t> StoredBytes(const XlString& s) {
    std::vector<uint8_t> out;
    const bool wide = s.Encoding() == XlEncoding::Utf16;
    for (uint32_t i = 0; i < s.CharCount(); ++i) {
        const uint16_t u = s.CharAt(i);
        out.push_back(uint8_t(u));
        if (wide) out.push_back(uint8_t(u >> 8));
    }
    return out;
}

// The 8-bit characters of a text (UTF-16 units keep their low byte).
std::vector<uint8_t> NarrowChars(const XlString& s) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < s.CharCount(); ++i) out.push_back(uint8_t(s.CharAt(i)));
    return out;
}

}  // namespace

// --- the edition section ---------------------------------------------------------------

void XlParserVisitor::Visit(XlSec& object) {
    object.version = m_stream->ReadUInt8();
    object.kind = m_stream->ReadUInt8();
    object.mode = m_stream->ReadUInt16();
    object.modified = m_stream->ReadUInt32();
    object.sectionId = m_stream->ReadUInt32();
    object.refCon = m_stream->ReadUInt32();
    object.alias = m_stream->ReadUInt32();
    object.subPart = m_stream->ReadUInt32();
    object.nextSection = m_stream->ReadUInt32();
    object.controlBlock = m_stream->ReadUInt32();
    object.refNum = m_stream->ReadUInt32();
}

void XlWriterVisitor::Visit(XlSec& object) {
    m_stream->WriteUInt8(object.version);
    m_stream->WriteUInt8(object.kind);
    m_stream->WriteUInt16(object.mode);
    m_stream->WriteUInt32(object.modified);
    m_stream->WriteUInt32(object.sectionId);
    m_stream->WriteUInt32(object.refCon);
    m_stream->WriteUInt32(object.alias);
    m_stream->WriteUInt32(object.subPart);
    m_stream->WriteUInt32(object.nextSection);
    m_stream->WriteUInt32(object.controlBlock);
    m_stream->WriteUInt32(object.refNum);
}

// --- add-ins and menus --------------------------------------------------------------------

void XlParserVisitor::Visit(XlAddIn& object) {
    BeginRecord();
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlAddIn& object) {
    BeginRecord(object.RecordNumber(), 0);
    EndRecord();
}

void XlParserVisitor::Visit(XlAddMenu& object) {
    BeginRecord();
    object.itemIndex = m_stream->ReadUInt16();
    object.beforeIndex = m_stream->ReadUInt16();
    object.subItems = m_stream->ReadUInt8();
    object.remove = (m_stream->ReadUInt8() & 1) != 0;
    void (XlAddMenu::*setters[5])(XlString*) = {&XlAddMenu::SetItemText, &XlAddMenu::SetBeforeText,
                                                &XlAddMenu::SetMenuText, &XlAddMenu::SetCommandText,
                                                &XlAddMenu::SetStatusText};
    for (auto set : setters) (object.*set)(nullptr);
    if (XlAddMenu::HasTexts(object.Length())) {
        for (auto set : setters) {
            if (Left() < 3) break;
            std::unique_ptr<XlString> text(ReadUnicodeString());
            if (text->CharCount() != 0) (object.*set)(text.release());
        }
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlAddMenu& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.itemIndex);
    m_stream->WriteUInt16(object.beforeIndex);
    m_stream->WriteUInt8(object.subItems);
    m_stream->WriteUInt8(object.remove ? 1 : 0);
    uint32_t limit = RecordLimit();
    for (int i = 0; i < 5; ++i) {
        if (const XlString* text = object.Text(i)) {
            WriteXLUnicodeString(*text, limit, CountWidth::Bits16);
        } else {
            m_stream->WriteUInt16(0);
            m_stream->WriteUInt8(0);
        }
    }
    EndRecord();
}

void XlParserVisitor::Visit(XlDelMenu& object) {
    BeginRecord();
    object.itemIndex = m_stream->ReadInt16();
    object.subItems = m_stream->ReadUInt8();
    object.flag1 = (m_stream->ReadUInt8() & 1) != 0;
    object.flag2 = (m_stream->ReadUInt8() & 1) != 0;
    object.SetItemText(nullptr);
    if (object.HasItemText() && object.Length() != kDelMenuWithoutCount) {
        const uint8_t count = m_stream->ReadUInt8();
        if (count != 0) object.SetItemText(ReadChars(*this, count));
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlDelMenu& object) {
    BeginRecord(object);
    m_stream->WriteInt16(object.itemIndex);
    m_stream->WriteUInt8(object.subItems);
    m_stream->WriteUInt8(object.flag1 ? 1 : 0);
    m_stream->WriteUInt8(object.flag2 ? 1 : 0);
    const bool named = object.HasItemText() && object.ItemText();
    const std::vector<uint8_t> bytes = named ? StoredBytes(*object.ItemText()) : std::vector<uint8_t>();
    const uint32_t n = std::min<uint32_t>(uint32_t(bytes.size()), 0xFF);
    m_stream->WriteUInt8(uint8_t(n));
    WriteBytes(bytes.data(), n);
    EndRecord();
}

// --- routing --------------------------------------------------------------------------------

void XlParserVisitor::Visit(XlDocRoute& object) {
    BeginRecord();
    object.recipients = m_stream->ReadUInt16();
    object.currentRecipient = m_stream->ReadUInt16();
    object.state = m_stream->ReadInt16();
    const uint16_t flags = m_stream->ReadUInt16();
    object.routed = flags & 0x01;
    object.returnToOriginator = flags & 0x02;
    object.trackStatus = flags & 0x04;
    object.customType = flags & 0x08;
    object.flag7 = flags & 0x80;
    object.subjectLength = m_stream->ReadUInt16();
    object.messageLength = m_stream->ReadUInt16();
    object.routeIdLength = m_stream->ReadUInt16();
    object.customTypeLength = m_stream->ReadUInt16();
    object.bookTitleLength = m_stream->ReadUInt16();
    object.originatorLength = m_stream->ReadUInt16();
    const int32_t extra = m_stream->ReadInt32();
    object.SetSubject(ReadCounted(*this, object.subjectLength));
    object.SetMessage(ReadCounted(*this, object.messageLength));
    object.SetRouteId(ReadCounted(*this, object.routeIdLength));
    object.SetCustomType(ReadCounted(*this, object.customTypeLength));
    object.SetBookTitle(ReadCounted(*this, object.bookTitleLength));
    object.SetOriginator(ReadCounted(*this, object.originatorLength));
    uint32_t size = extra > 0 ? uint32_t(extra) : 0;
    uint8_t* block = ReadBlock(*this, size);
    object.SetExtraData(block, size);
    object.extraLength = size;
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlDocRoute& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.recipients);
    m_stream->WriteUInt16(object.currentRecipient);
    m_stream->WriteInt16(int16_t(object.state));
    m_stream->WriteUInt16(uint16_t((object.routed ? 0x01 : 0) | (object.returnToOriginator ? 0x02 : 0) |
                                   (object.trackStatus ? 0x04 : 0) | (object.customType ? 0x08 : 0) |
                                   (object.flag7 ? 0x80 : 0)));
    // Each count is the held text's length and its closing zero.
    std::vector<uint8_t> texts[6];
    for (int i = 0; i < 6; ++i) {
        const XlString* t = object.Text(i);
        if (t) texts[i] = NarrowChars(*t);
        if (texts[i].size() > 0xFFFE) texts[i].resize(0xFFFE);
        m_stream->WriteUInt16(t ? uint16_t(texts[i].size() + 1) : 0);
    }
    const XlOwnedBytes& extra = object.ExtraData();
    m_stream->WriteInt32(int32_t(extra.Length()));
    for (int i = 0; i < 6; ++i) {
        if (!object.Text(i)) continue;
        WriteBytes(texts[i].data(), uint32_t(texts[i].size()));
        m_stream->WriteUInt8(0);
    }
    WriteBytes(extra.Bytes(), extra.Length());
    EndRecord();
}

void XlParserVisitor::Visit(XlRecipName& object) {
    BeginRecord();
    const uint16_t count = m_stream->ReadUInt16();
    const int32_t extra = m_stream->ReadInt32();
    object.SetName(ReadCounted(*this, count));
    uint32_t size = extra > 0 ? uint32_t(extra) : 0;
    uint8_t* block = ReadBlock(*this, size);
    object.SetAddress(block, size);
    object.extraLength = size;
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlRecipName& object) {
    BeginRecord(object);
    std::vector<uint8_t> name;
    if (object.Name()) name = NarrowChars(*object.Name());
    if (name.size() > 0xFFFE) name.resize(0xFFFE);
    m_stream->WriteUInt16(object.Name() ? uint16_t(name.size() + 1) : 0);
    const XlOwnedBytes& address = object.Address();
    m_stream->WriteInt32(int32_t(address.Length()));
    if (object.Name()) {
        WriteBytes(name.data(), uint32_t(name.size()));
        m_stream->WriteUInt8(0);
    }
    WriteBytes(address.Bytes(), address.Length());
    EndRecord();
}

// --- publish and subscribe -----------------------------------------------------------------

void XlParserVisitor::Visit(XlEdg& object) {
    BeginRecord();
    object.SetSectionReference(m_stream->ReadUInt32());
    object.SetEdition(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlEdg& object) {
    BeginRecord(object);
    m_stream->WriteUInt32(object.GetSectionReference());
    m_stream->WriteUInt16(object.GetEdition());
    m_stream->WriteUInt16(0);
    EndRecord();
}

void XlParserVisitor::Visit(XlPub& object) {
    BeginRecord();
    const uint16_t flags = m_stream->ReadUInt16();
    object.flag0 = flags & 1;
    object.flag1 = (flags >> 1) & 1;
    auto range = std::make_unique<XlRef>(true);
    Visit(*range);
    object.SetRange(range.release());
    auto section = std::make_unique<XlSec>();
    Visit(*section);
    object.SetSection(section.release());
    uint32_t size = std::min<uint32_t>(uint32_t(XlPub::AliasSize(object.Length())), 0xFFFF);
    uint8_t* block = ReadBlock(*this, size);
    object.SetAliasData(block, uint16_t(size));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlPub& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t((object.flag0 ? 1 : 0) | (object.flag1 ? 2 : 0)));
    XlRef range = object.Range() ? *object.Range() : XlRef(true);
    range.shortColumns = true;
    Visit(range);
    XlSec none;
    Visit(object.Section() ? *object.Section() : none);
    WriteBytes(object.AliasData().Bytes(), object.AliasData().Length());
    EndRecord();
}

void XlParserVisitor::Visit(XlSub& object) {
    BeginRecord();
    auto range = std::make_unique<XlRef>(true);
    Visit(*range);
    object.SetRange(range.release());
    object.value1 = m_stream->ReadUInt16();
    object.value2 = m_stream->ReadUInt16();
    object.flag = (m_stream->ReadUInt16() & 0x0002) != 0;
    const int16_t declared = m_stream->ReadInt16();
    auto section = std::make_unique<XlSec>();
    Visit(*section);
    object.SetSection(section.release());
    uint32_t size = declared > 0 ? uint32_t(declared) : 0;
    uint8_t* block = ReadBlock(*this, size);
    object.SetAliasData(block, uint16_t(size));
    object.SetName(nullptr);
    if (object.Length() > kSubFixed + int32_t(size) && Left() > 0) {
        const uint8_t count = m_stream->ReadUInt8();
        object.SetName(ReadChars(*this, count));
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSub& object) {
    BeginRecord(object);
    XlRef range = object.Range() ? *object.Range() : XlRef(true);
    range.shortColumns = true;
    Visit(range);
    m_stream->WriteUInt16(object.value1);
    m_stream->WriteUInt16(object.value2);
    m_stream->WriteUInt16(object.flag ? 0x0002 : 0);
    m_stream->WriteUInt16(uint16_t(object.AliasData().Length()));
    XlSec none;
    Visit(object.Section() ? *object.Section() : none);
    WriteBytes(object.AliasData().Bytes(), object.AliasData().Length());
    if (const XlString* name = object.Name()) {
        std::vector<uint8_t> chars = NarrowChars(*name);
        if (chars.size() > 0xFF) chars.resize(0xFF);
        m_stream->WriteUInt8(uint8_t(chars.size()));
        WriteBytes(chars.data(), uint32_t(chars.size()));
    }
    EndRecord();
}
