// Payloads of the records of a shared workbook's revision log, read by the parser
// visitor. The writer writes none of them: its operations for these classes are
// the empty ones it inherits.
#include <algorithm>
#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlRevisions.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"

namespace {

constexpr uint16_t kMaxExclusiveName = 150;
constexpr uint32_t kDefinitionTextBits[4] = {17, 18, 19, 20};

enum ValueKind { kNumber = 1, kText = 3, kFormula = 5 };

XlRevisionDataHeader* NewDataHeader(XlParserVisitor& v) {
    auto h = std::make_unique<XlRevisionDataHeader>();
    v.ReadRevisionDataHeader(*h);
    return h.release();
}

XlRef* ReadRange(XlParserVisitor& v) {
    auto r = std::make_unique<XlRef>(false);
    v.Visit(*r);
    return r.release();
}

XlViewId* ReadIdentifier(XlParserVisitor& v) {
    auto id = std::make_unique<XlViewId>();
    v.ReadBytes(id->bytes, 16);
    return id.release();
}

// Zero bytes after a text; the first byte that is not zero belongs to the next field.
void SkipZeroPadding(XlParserVisitor& v) {
    while (v.Left() > 0) {
        if (v.Stream()->ReadUInt8() != 0) {
            v.Stream()->Seek(-1, 1);
            return;
        }
    }
}

// A block of at most what the record still holds.
void ReadBlock(XlParserVisitor& v, uint32_t size, uint8_t*& bytes, uint32_t& got) {
    got = std::min(size, v.Left());
    bytes = nullptr;
    if (got == 0) return;
    std::unique_ptr<uint8_t[]> block(new uint8_t[got]);
    v.ReadBytes(block.get(), got);
    bytes = block.release();
}

template <class R>
void ReadPayload(XlParserVisitor& v, R& record) {
    uint8_t* bytes = nullptr;
    uint32_t got = 0;
    ReadBlock(v, uint32_t(std::max(record.Length(), 0)), bytes, got);
    record.SetPayload(bytes, got);
}

}  // namespace

void XlParserVisitor::ReadRevisionDataHeader(XlRevisionDataHeader& header) {
    header.size = m_stream->ReadUInt32();
    header.revision = m_stream->ReadUInt32();
    header.type = m_stream->ReadUInt16();
    header.flags = m_stream->ReadUInt16();
    header.word = m_stream->ReadUInt16();
}

void XlParserVisitor::FollowContinues(XlRecord& record) {
    if (m_wrapped || m_payloadStart < 0) return;
    const int64_t reached = m_stream->Tell();
    const int64_t declaredEnd = m_payloadStart + std::max(record.Length(), 0);
    if (reached <= declaredEnd) return;
    const int64_t size = reached + m_stream->Remaining();
    int64_t end = declaredEnd;
    int64_t lastPayload = m_payloadStart;
    m_stream->SetDecryptionRange(0, 0, 0);
    while (end < reached && end + 4 <= size) {
        m_stream->Seek(int32_t(end), 0);
        const uint16_t number = m_stream->ReadUInt16();
        const uint16_t length = m_stream->ReadUInt16();
        if (number != kXlContinueRecord) break;
        lastPayload = end + 4;
        end = lastPayload + length;
    }
    m_stream->Seek(int32_t(reached), 0);
    if (end > declaredEnd) {
        record.Header().length = int32_t(end - m_payloadStart);
        m_recordEnd = end;
    }
    m_stream->SetDecryptionRange(uint32_t(lastPayload), uint32_t(std::max<int64_t>(m_recordEnd, 0)), 0);
}

XlString* XlParserVisitor::ReadContinuedString(XlRecord& record) {
    XlString* text = ReadUnicodeString();
    FollowContinues(record);
    return text;
}

void XlParserVisitor::Visit(XlRevisionLogEntry& object) {
    BeginRecord();
    ReadPayload(*this, object);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionCopy& object) {
    BeginRecord();
    ReadPayload(*this, object);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionFileLock& object) {
    BeginRecord();
    ReadPayload(*this, object);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionInfo& object) {
    BeginRecord();
    object.value32 = m_stream->ReadInt32();
    object.value16 = m_stream->ReadUInt16();
    object.SetFirstBlock(ReadIdentifier(*this));
    object.SetSecondBlock(ReadIdentifier(*this));
    object.value3 = m_stream->ReadInt32();
    object.value4 = m_stream->ReadInt32();
    object.value5 = m_stream->ReadUInt16();
    object.value6 = m_stream->ReadUInt16();
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionExclusive& object) {
    BeginRecord();
    object.value32 = m_stream->ReadInt32();
    object.value16 = m_stream->ReadUInt16();
    for (uint8_t& b : object.bytes) b = m_stream->ReadUInt8();
    const uint16_t count = m_stream->ReadUInt16();
    const uint8_t flags = m_stream->ReadUInt8();
    object.SetUserName(nullptr);
    if (count >= 1 && count <= kMaxExclusiveName && flags <= 1) {
        delete m_string;
        m_string = new XlString();
        m_strings.ReadBody(m_stream, count, flags, uint32_t(std::max<int64_t>(m_recordEnd, 0)), m_string);
        object.SetUserName(m_string);
        m_string = nullptr;
        FollowContinues(object);
    }
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionHeader& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    object.SetIdentifier(ReadIdentifier(*this));
    object.value1 = m_stream->ReadUInt16();
    object.SetUserName(ReadContinuedString(object));
    SkipZeroPadding(*this);
    object.value2 = m_stream->ReadUInt16();
    for (uint8_t& b : object.bytes) b = m_stream->ReadUInt8();
    object.value3 = m_stream->ReadUInt16();
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionTabId& object) {
    BeginRecord();
    const uint16_t count = uint16_t(std::min<uint32_t>(uint32_t(std::max(object.Length(), 0)), Left()) / 2);
    std::unique_ptr<uint16_t[]> ids(new uint16_t[count ? count : 1]);
    for (uint16_t i = 0; i < count; ++i) ids[i] = m_stream->ReadUInt16();
    object.ownsIds = 1;
    object.SetIds(ids.release(), count);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionInsertDelete& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    object.flags = m_stream->ReadUInt16();
    object.SetRange(ReadRange(*this));
    object.value = m_stream->ReadInt32();
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionChangeCell& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    object.flags = m_stream->ReadUInt32();
    object.value1 = m_stream->ReadUInt16();
    object.value2 = m_stream->ReadUInt16();
    object.oldValueSize = m_stream->ReadUInt16();
    Skip(4);
    // The old cell's format comes first, then the new one's.
    if (object.HasSecondFormat()) {
        auto dxf = std::make_unique<XlDXf>();
        Visit(*dxf);
        object.SetSecondFormat(dxf.release());
    }
    if (object.HasFirstFormat()) {
        auto dxf = std::make_unique<XlDXf>();
        Visit(*dxf);
        object.SetFirstFormat(dxf.release());
    }
    auto formula = [&](void (XlRevisionChangeCell::*set)(uint8_t*, uint16_t)) {
        const uint16_t size = m_stream->ReadUInt16();
        uint8_t* bytes = nullptr;
        uint32_t got = 0;
        ReadBlock(*this, size, bytes, got);
        (object.*set)(bytes, uint16_t(got));
        Skip(std::min(1u, Left()));
    };
    if (object.oldValueSize != 0) {
        switch (object.OldKind()) {
            case kNumber: object.oldNumber = RkToDouble(m_stream->ReadInt32()); break;
            case kText: object.SetOldString(ReadContinuedString(object)); break;
            case kFormula: formula(&XlRevisionChangeCell::SetOldFormula); break;
            default: Skip(std::min<uint32_t>(object.oldValueSize, Left())); break;
        }
    }
    switch (object.NewKind()) {
        case kNumber: object.newNumber = RkToDouble(m_stream->ReadInt32()); break;
        case kText: object.SetNewString(ReadContinuedString(object)); break;
        case kFormula: formula(&XlRevisionChangeCell::SetNewFormula); break;
        default: break;
    }
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionFormat& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    object.flags = m_stream->ReadUInt16();
    const uint16_t declared = m_stream->ReadUInt16();
    const uint16_t count = uint16_t(std::min<uint32_t>(declared, Left() / 8));
    std::unique_ptr<XlRef[]> ranges(count ? new XlRef[count] : nullptr);
    for (uint16_t i = 0; i < count; ++i) {
        ranges[i].shortColumns = false;
        Visit(ranges[i]);
    }
    object.SetRanges(ranges.release(), count);
    object.SetDifferentialFormat(nullptr);
    if (object.HasDifferentialFormat()) {
        auto dxf = std::make_unique<XlDXf>();
        Visit(*dxf);
        object.SetDifferentialFormat(dxf.release());
    }
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionMoveBegin& object) {
    BeginRecord();
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionMoveEnd& object) {
    BeginRecord();
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionInsertDeleteBegin& object) {
    BeginRecord();
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionInsertDeleteEnd& object) {
    BeginRecord();
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionMove& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    object.SetFirstRange(ReadRange(*this));
    object.SetSecondRange(ReadRange(*this));
    object.value16 = m_stream->ReadUInt16();
    object.value32 = m_stream->ReadInt32();
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionVersionNumber& object) {
    BeginRecord();
    object.SetValue(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionSort& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    object.SetRange(ReadRange(*this));
    object.value = m_stream->ReadUInt16();
    const uint32_t count = m_stream->ReadUInt32();
    // The values may run on into CONTINUE records; any other record ends them.
    std::vector<uint32_t> values;
    bool continued = false;
    while (values.size() < count) {
        if (Left() < 4) {
            if (!EnterContinue()) break;
            continued = true;
            continue;
        }
        values.push_back(m_stream->ReadUInt32());
    }
    std::unique_ptr<uint32_t[]> entries(values.empty() ? nullptr : new uint32_t[values.size()]);
    std::copy(values.begin(), values.end(), entries.get());
    object.SetEntries(entries.release(), uint32_t(values.size()));
    if (continued) {
        // The record spans the CONTINUE records its values used.
        m_stream->Seek(int32_t(std::max<int64_t>(m_recordEnd, m_stream->Tell())), 0);
        object.Header().length = int32_t(int64_t(m_stream->Tell()) - m_payloadStart);
        m_recordEnd = m_stream->Tell();
    }
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionAutoFmt& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    object.SetRange(ReadRange(*this));
    object.value1 = m_stream->ReadUInt16();
    object.value2 = m_stream->ReadUInt16();
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionInsertShape& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    object.value = m_stream->ReadUInt32();
    object.SetName(ReadContinuedString(object));
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionDeleteShape& object) { Visit(static_cast<XlRevisionInsertShape&>(object)); }

void XlParserVisitor::Visit(XlRevisionConflict& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionRenameSheet& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    object.SetFirstName(ReadContinuedString(object));
    SkipZeroPadding(*this);
    object.SetSecondName(ReadContinuedString(object));
    SkipZeroPadding(*this);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionDefineName& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    Skip(4);
    object.newFormulaSize = m_stream->ReadUInt16();
    object.newFlags = m_stream->ReadUInt32();
    object.oldFormulaSize = m_stream->ReadUInt16();
    object.oldFlags = m_stream->ReadUInt32();
    object.builtIn = m_stream->ReadUInt8() == 1 ? 1 : 0;
    object.SetName(nullptr);
    if (object.builtIn) object.builtInCode = m_stream->ReadUInt8();
    else object.SetName(ReadContinuedString(object));
    auto definition = [&](uint16_t size, uint32_t flags, void (XlRevisionDefineName::*setFormula)(uint8_t*, uint16_t),
                          void (XlRevisionDefineName::*setText)(int, XlString*)) {
        uint8_t* bytes = nullptr;
        uint32_t got = 0;
        ReadBlock(*this, size, bytes, got);
        (object.*setFormula)(bytes, uint16_t(got));
        for (int i = 0; i < 4; ++i) (object.*setText)(i, nullptr);
        if (!(flags & 1)) return;
        for (int i = 0; i < 4; ++i)
            if (flags & (1u << kDefinitionTextBits[i])) (object.*setText)(i, ReadContinuedString(object));
    };
    definition(object.newFormulaSize, object.newFlags, &XlRevisionDefineName::SetNewFormula,
               &XlRevisionDefineName::SetNewText);
    definition(object.oldFormulaSize, object.oldFlags, &XlRevisionDefineName::SetOldFormula,
               &XlRevisionDefineName::SetOldText);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionUserView& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    object.SetIdentifier(ReadIdentifier(*this));
    EndRecord(object);
}

void XlParserVisitor::Visit(XlRevisionNote& object) {
    BeginRecord();
    object.SetDataHeader(NewDataHeader(*this));
    for (uint16_t& v : object.values) v = m_stream->ReadUInt16();
    object.SetBlock(ReadIdentifier(*this));
    object.value5 = m_stream->ReadInt32();
    object.value6 = m_stream->ReadInt32();
    object.SetAuthor(ReadContinuedString(object));
    object.value7 = m_stream->ReadUInt16();
    EndRecord(object);
}
