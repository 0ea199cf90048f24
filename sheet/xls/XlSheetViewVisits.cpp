// Payloads of a sheet's view records: the sheet window, its panes and the
// selection of each pane.
#include <algorithm>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {
constexpr int32_t kWindow2Length = 18;
constexpr int32_t kWindow2OldLength = 10;
constexpr uint16_t kDefaultZoom = 100;
}  // namespace

void XlParserVisitor::Visit(XlWindow2& o) {
    BeginRecord();
    const uint8_t version = o.Version();
    const int32_t length = o.Length();
    const bool full = version == XlVersion::Biff8 && length == kWindow2Length;
    const bool older = length == kWindow2OldLength &&
                       (version == XlVersion::Biff8 || version == XlVersion::Biff5 || version == XlVersion::Biff4 ||
                        version == XlVersion::Biff3);
    if (!full && !older) throw CsException(XlError::UnsupportedVersion);
    if (older && version == XlVersion::Biff8) o.Header().version = XlVersion::Biff5;
    const uint16_t f = m_stream->ReadUInt16();
    o.showFormulas = f & 1;
    o.showGridlines = (f >> 1) & 1;
    o.showHeadings = (f >> 2) & 1;
    o.frozen = (f >> 3) & 1;
    o.showZeros = (f >> 4) & 1;
    o.defaultGridColor = (f >> 5) & 1;
    o.rightToLeft = (f >> 6) & 1;
    o.showOutline = (f >> 7) & 1;
    o.frozenNoSplit = (f >> 8) & 1;
    o.selected = (f >> 9) & 1;
    o.active = (f >> 10) & 1;
    o.pageBreakPreview = (f >> 11) & 1;
    o.firstRow = m_stream->ReadUInt16();
    o.firstColumn = m_stream->ReadUInt16();
    o.headerColor = m_stream->ReadUInt32();
    o.pageBreakZoom = kDefaultZoom;
    o.normalZoom = kDefaultZoom;
    if (full) {
        o.pageBreakZoom = m_stream->ReadUInt16();
        o.normalZoom = m_stream->ReadUInt16();
    }
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlWindow2& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(uint16_t((o.showFormulas & 1) | (o.showGridlines & 1) << 1 | (o.showHeadings & 1) << 2 |
                                   (o.frozen & 1) << 3 | (o.showZeros & 1) << 4 | (o.defaultGridColor & 1) << 5 |
                                   (o.rightToLeft & 1) << 6 | (o.showOutline & 1) << 7 | (o.frozenNoSplit & 1) << 8 |
                                   (o.selected & 1) << 9 | (o.active & 1) << 10 | (o.pageBreakPreview & 1) << 11));
    m_stream->WriteUInt16(o.firstRow);
    m_stream->WriteUInt16(o.firstColumn);
    m_stream->WriteUInt32(o.headerColor);
    if (o.Length() == kWindow2Length) {
        m_stream->WriteUInt16(o.pageBreakZoom);
        m_stream->WriteUInt16(o.normalZoom);
        m_stream->WriteUInt32(0);
    }
    EndRecord();
}

void XlParserVisitor::Visit(XlPane& o) {
    BeginRecord();
    o.horizontalSplit = m_stream->ReadUInt16();
    o.verticalSplit = m_stream->ReadUInt16();
    o.topRow = m_stream->ReadUInt16();
    o.leftColumn = m_stream->ReadUInt16();
    o.activePane = m_stream->ReadUInt16();
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlPane& o) {
    BeginRecord(o);
    m_stream->WriteUInt16(o.horizontalSplit);
    m_stream->WriteUInt16(o.verticalSplit);
    m_stream->WriteUInt16(o.topRow);
    m_stream->WriteUInt16(o.leftColumn);
    m_stream->WriteUInt16(uint16_t(o.activePane));
    EndRecord();
}

void XlParserVisitor::Visit(XlSelection& o) {
    BeginRecord();
    o.pane = m_stream->ReadUInt8();
    o.activeRow = m_stream->ReadUInt16();
    o.activeColumn = m_stream->ReadUInt16();
    o.activeRange = m_stream->ReadUInt16();
    o.ClearRefs();
    const uint16_t declared = m_stream->ReadUInt16();
    const uint16_t count = uint16_t(std::min<uint32_t>(declared, Left() / 6));
    for (uint16_t i = 0; i < count; ++i) {
        auto ref = std::make_unique<XlRef>(true);
        Visit(*ref);
        o.AddRef(ref.release());
    }
    EndRecord(o);
}

void XlWriterVisitor::Visit(XlSelection& o) {
    BeginRecord(o);
    m_stream->WriteUInt8(uint8_t(o.pane));
    m_stream->WriteUInt16(o.activeRow);
    // A column past the sheet's last (the engine's 16383) is written as the last.
    m_stream->WriteUInt16(o.activeColumn > XlRef::kLastColumn && o.activeColumn != XlRef::kUnset
                              ? uint16_t(XlRef::kLastColumn)
                              : o.activeColumn);
    m_stream->WriteUInt16(o.activeRange);
    m_stream->WriteUInt16(uint16_t(o.RefCount()));
    for (uint32_t i = 0; i < o.RefCount(); ++i) {
        XlRef ref = *o.GetRef(i);
        ref.shortColumns = true;
        Visit(ref);
    }
    EndRecord();
}
