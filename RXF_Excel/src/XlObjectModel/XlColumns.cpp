// Column table lookups, the GCW bitmap, and ranges passed between MERGECELLS
// records and the merge table without being copied.
#include "RXF_Excel/src/XlObjectModel/XlColumns.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlGcw::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlMerge::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

const XlColInfo& XlColumnTable::Info(uint32_t i) const {
    const XlColInfo* info = dynamic_cast<const XlColInfo*>(Record(i));
    if (!info) throw CsException(XlError::MalformedRecord);
    return *info;
}

int32_t XlColumnTable::GetFirstColumn(uint32_t i) const {
    const int32_t c = Info(i).GetFirstColumn();
    return c > 255 ? 255 : c;
}

int32_t XlColumnTable::GetLastColumn(uint32_t i) const {
    const int32_t c = Info(i).GetLastColumn();
    return c > 255 ? 255 : c;
}

void XlGcw::SetBitmap(uint8_t* bytes, uint16_t count) {
    if (bytes != m_bitmap) delete[] m_bitmap;
    m_bitmap = bytes;
    m_count = bytes ? count : 0;
}

void XlMerge::ClearRefs() {
    if (ownsRanges)
        for (XlRef* r : m_ranges) delete r;
    m_ranges.RemoveAll();
}

void XlMerge::AddRef(XlRef* range) {
    if (!range) throw CsException(CsError::MissingObject);
    m_ranges.Append(range);
}

void XlMergeTable::ClearRefs() {
    for (XlRef* r : m_ranges) delete r;
    m_ranges.RemoveAll();
}

void XlMergeTable::AddRef(XlRef* range) {
    if (!range) throw CsException(CsError::MissingObject);
    m_ranges.Append(range);
}

void XlMergeTable::AddSheetArea(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    AddRef(new XlRef(XlRef::FromSheetArea(top, left, bottom, right)));
}

void XlMergeTable::TakeFrom(XlMerge& record) {
    m_ranges.Reserve(m_ranges.GetCount() + record.RefCount());
    for (uint32_t i = 0; i < record.RefCount(); ++i) AddRef(record.GetRef(i));
    record.ownsRanges = 0;
    record.ClearRefs();
}

void XlMergeTable::MakeRecords(CsSimpleHeapVector<XlRecord>& out) {
    for (uint32_t first = 0; first < m_ranges.GetCount(); first += XlMerge::kMaxRanges) {
        XlMerge* record = new XlMerge();
        record->ownsRanges = 0;
        ChAutoPtr<XlRecord> holder(record);
        const uint32_t end = first + XlMerge::kMaxRanges < m_ranges.GetCount() ? first + XlMerge::kMaxRanges
                                                                                 : m_ranges.GetCount();
        for (uint32_t i = first; i < end; ++i) {
            m_ranges.At(i)->ClampColumns();
            record->AddRef(m_ranges.At(i));
        }
        record->Header().length = record->ComputeLength();
        out.AppendOwned(holder);
    }
}
