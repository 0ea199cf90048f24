// Payloads of a worksheet's scenarios, the coordinate list of a polygon, and the
// custom view records (the workbook's view and a sheet's view block around its
// settings).
#include <algorithm>
#include <cstring>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {

constexpr uint16_t kViewReserved = 0x3F3F;
constexpr uint32_t kNamelessViewTail = 2;

void WriteDouble(SsrwOOStream* s, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    s->WriteDouble(bits);
}

}  // namespace

// --- scenarios ------------------------------------------------------------------------------

void XlParserVisitor::Visit(XlScenMan& object) {
    BeginRecord();
    object.scenarioCount = m_stream->ReadUInt16();
    object.current = m_stream->ReadUInt16();
    object.shown = m_stream->ReadUInt16();
    object.resultCellCount = m_stream->ReadUInt16();
    object.DeleteResultCells();
    const uint32_t count = std::min<uint32_t>(object.resultCellCount, Left() / 8);
    for (uint32_t i = 0; i < count; ++i) {
        auto r = std::make_unique<XlRef>(false);
        Visit(*r);
        object.AppendResultCell(r.release());
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlScenMan& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.scenarioCount);
    m_stream->WriteUInt16(object.current);
    m_stream->WriteUInt16(object.shown);
    m_stream->WriteUInt16(uint16_t(object.ResultCellCount()));
    for (uint32_t i = 0; i < object.ResultCellCount(); ++i) {
        XlRef r = *object.GetResultCell(i);
        r.shortColumns = false;
        Visit(r);
    }
    EndRecord();
}

void XlParserVisitor::Visit(XlScenario& object) {
    BeginRecord();
    const bool biff8 = object.Version() == XlVersion::Biff8;
    object.cellCount = m_stream->ReadUInt16();
    object.locked = m_stream->ReadUInt8() & 1;
    object.hidden = m_stream->ReadUInt8() & 1;
    object.nameLength = m_stream->ReadUInt8();
    object.commentLength = m_stream->ReadUInt8();
    object.userLength = m_stream->ReadUInt8();
    auto text = [&](uint8_t count) -> XlString* {
        return biff8 ? ReadUnicodeStringNoCch(count) : ReadCodePageText(count);
    };
    object.SetName(object.nameLength ? text(object.nameLength) : nullptr);
    object.SetUser(nullptr);
    object.SetComment(nullptr);
    if (object.userLength) {
        m_stream->ReadUInt16();
        object.SetUser(text(object.userLength));
    }
    if (object.commentLength) {
        m_stream->ReadUInt16();
        object.SetComment(text(object.commentLength));
    }
    object.cells.clear();
    object.formats.clear();
    object.DeleteValues();
    const int16_t count = int16_t(object.cellCount);
    if (count >= 1) {
        // Never more cells than the record holds.
        const uint32_t n = std::min<uint32_t>(uint32_t(count), Left() / 4);
        for (uint32_t i = 0; i < 2 * n; ++i) object.cells.push_back(m_stream->ReadUInt16());
        for (uint32_t i = 0; i < n && Left() > 0; ++i) {
            if (biff8) object.AppendValue(ReadUnicodeString());
            else object.AppendValue(ReadCodePageText(m_stream->ReadUInt8()));
        }
        for (uint32_t i = 0; i < n && Left() >= 2; ++i) object.formats.push_back(m_stream->ReadUInt16());
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlScenario& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.cellCount);
    m_stream->WriteUInt8(object.locked ? 1 : 0);
    m_stream->WriteUInt8(object.hidden ? 1 : 0);
    m_stream->WriteUInt8(object.nameLength);
    m_stream->WriteUInt8(object.commentLength);
    m_stream->WriteUInt8(object.userLength);
    uint32_t limit = RecordLimit();
    if (object.nameLength && object.Name()) WriteXLUnicodeString(*object.Name(), limit, CountWidth::None);
    if (object.userLength && object.User()) WriteXLUnicodeString(*object.User(), limit, CountWidth::Bits16);
    if (object.commentLength && object.Comment()) WriteXLUnicodeString(*object.Comment(), limit, CountWidth::Bits16);
    for (uint16_t v : object.cells) m_stream->WriteUInt16(v);
    for (uint32_t i = 0; i < object.ValueCount(); ++i) WriteXLUnicodeString(*object.GetValue(i), limit, CountWidth::Bits16);
    for (uint16_t v : object.formats) m_stream->WriteUInt16(v);
    EndRecord();
}

// --- coordinate lists -----------------------------------------------------------------------

void XlParserVisitor::Visit(XlVertex& object) {
    object.x = m_stream->ReadInt16();
    object.y = m_stream->ReadInt16();
}

void XlWriterVisitor::Visit(XlVertex& object) {
    m_stream->WriteInt16(object.x);
    m_stream->WriteInt16(object.y);
}

void XlParserVisitor::Visit(XlCoordList& object) {
    BeginRecord();
    object.DeleteVertices();
    const uint32_t count = std::min<uint32_t>(uint32_t(std::max(object.Length(), 0)) / 4, Left() / 4);
    for (uint32_t i = 0; i < count; ++i) {
        auto v = std::make_unique<XlVertex>();
        Visit(*v);
        object.AppendVertex(v.release());
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlCoordList& object) {
    BeginRecord(object);
    for (uint32_t i = 0; i < object.VertexCount(); ++i) Visit(*object.GetVertex(i));
    EndRecord();
}

// --- custom views ---------------------------------------------------------------------------

void XlParserVisitor::Visit(XlUsersViewBegin& object) {
    BeginRecord();
    auto id = std::make_unique<XlViewId>();
    ReadBytes(id->bytes, 16);
    object.SetIdentifier(id.release());
    object.tabId = m_stream->ReadInt32();
    object.scale = m_stream->ReadInt32();
    object.gridColor = m_stream->ReadInt32();
    object.selectedPane = m_stream->ReadInt32();
    object.SetFlags(m_stream->ReadUInt32());
    auto topLeft = std::make_unique<XlRef>(false);
    Visit(*topLeft);
    object.SetTopLeftCell(topLeft.release());
    object.horizontalSplit = m_stream->ReadDouble();
    object.verticalSplit = m_stream->ReadDouble();
    object.rightPaneColumn = m_stream->ReadUInt16();
    object.bottomPaneRow = m_stream->ReadUInt16();
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlUsersViewBegin& object) {
    BeginRecord(object);
    XlViewId none;
    WriteBytes((object.Identifier() ? object.Identifier() : &none)->bytes, 16);
    m_stream->WriteInt32(object.tabId);
    m_stream->WriteInt32(object.scale);
    m_stream->WriteInt32(object.gridColor);
    m_stream->WriteInt32(object.selectedPane);
    // Bits 0 to 14, 17, 18, 19 (for 19 or 20), 21, 24, 25 and 26, in flag order.
    static const int kBits[XlUsersViewBegin::kFlagCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                             11, 12, 13, 14, 17, 18, 19, 21, 24, 25, 26};
    uint32_t flags = 0;
    for (int i = 0; i < XlUsersViewBegin::kFlagCount; ++i)
        if (object.flags[i]) flags |= 1u << kBits[i];
    m_stream->WriteUInt32(flags);
    XlRef topLeft = object.TopLeftCell() ? *object.TopLeftCell() : XlRef(false);
    topLeft.shortColumns = false;
    Visit(topLeft);
    WriteDouble(m_stream, object.horizontalSplit);
    WriteDouble(m_stream, object.verticalSplit);
    m_stream->WriteUInt16(object.rightPaneColumn);
    m_stream->WriteUInt16(object.bottomPaneRow);
    EndRecord();
}

void XlParserVisitor::Visit(XlUserBView& object) {
    BeginRecord();
    object.reserved1 = m_stream->ReadUInt32();
    object.reserved2 = m_stream->ReadUInt32();
    auto id = std::make_unique<XlViewId>();
    ReadBytes(id->bytes, 16);
    object.SetIdentifier(id.release());
    object.left = m_stream->ReadInt32();
    object.top = m_stream->ReadInt32();
    object.width = m_stream->ReadInt32();
    object.height = m_stream->ReadInt32();
    object.tabRatio = m_stream->ReadUInt16();
    object.SetFlags(m_stream->ReadUInt16());
    m_stream->ReadUInt16();
    object.value1 = m_stream->ReadUInt16();
    object.value2 = m_stream->ReadUInt16();
    // A view written without a name ends with the count word 0 and no flags byte.
    object.SetName(Left() > kNamelessViewTail ? ReadUnicodeString() : nullptr);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlUserBView& object) {
    BeginRecord(object);
    m_stream->WriteUInt32(object.reserved1);
    m_stream->WriteUInt32(object.reserved2);
    XlViewId none;
    WriteBytes((object.Identifier() ? object.Identifier() : &none)->bytes, 16);
    m_stream->WriteInt32(object.left);
    m_stream->WriteInt32(object.top);
    m_stream->WriteInt32(object.width);
    m_stream->WriteInt32(object.height);
    m_stream->WriteUInt16(object.tabRatio);
    uint16_t flags = 0;
    for (int i = 0; i < 7; ++i)
        if (object.flags0to6[i]) flags |= uint16_t(1u << i);
    flags |= uint16_t((object.bits7and8 & 3) << 7);
    if (object.flag10) flags |= 0x0400;
    if (object.flag11) flags |= 0x0800;
    if (object.flag13) flags |= 0x2000;
    if (object.flag14) flags |= 0x4000;
    if (object.flag15) flags |= 0x8000;
    m_stream->WriteUInt16(flags);
    m_stream->WriteUInt16(kViewReserved);
    m_stream->WriteUInt16(object.value1);
    m_stream->WriteUInt16(object.value2);
    uint32_t limit = RecordLimit();
    if (object.Name()) WriteXLUnicodeString(*object.Name(), limit, CountWidth::Bits16);
    else m_stream->WriteUInt16(0);
    EndRecord();
}

void XlParserVisitor::Visit(XlUsersViewEnd& object) {
    BeginRecord();
    object.flag = m_stream->ReadUInt16() & 1;
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlUsersViewEnd& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.flag ? 1 : 0);
    EndRecord();
}
