// Lookups of a row or column run list.
#include "sheet/engine/RowOrColumnRangeInfo.h"

namespace VRN::TL_Engine {

int32_t RowOrColumnRangeInfoList::FindRange(int32_t index) const {
    int32_t lo = 0, hi = static_cast<int32_t>(m_runs.GetCount()) - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        const RowOrColumnRangeInfo& r = m_runs.At(static_cast<uint32_t>(mid));
        if (index < r.m_nFirst)
            hi = mid - 1;
        else if (index > r.m_nLast)
            lo = mid + 1;
        else
            return mid;
    }
    return -1;
}

int32_t RowOrColumnRangeInfoList::SizeAt(int32_t index, int32_t defaultSize) const {
    int32_t i = FindRange(index);
    if (i < 0) return defaultSize;
    int32_t size = m_runs.At(static_cast<uint32_t>(i)).m_info.m_nSize;
    return size >= 0 ? size : defaultSize;
}

int32_t RowOrColumnRangeInfoList::FormatAt(int32_t index) const {
    int32_t i = FindRange(index);
    return i < 0 ? -1 : m_runs.At(static_cast<uint32_t>(i)).m_info.m_nFormat;
}

bool RowOrColumnRangeInfoList::operator==(const RowOrColumnRangeInfoList& o) const {
    if (m_runs.GetCount() != o.m_runs.GetCount()) return false;
    for (uint32_t i = 0; i < m_runs.GetCount(); ++i)
        if (!(m_runs.At(i) == o.m_runs.At(i))) return false;
    return true;
}

}  // namespace VRN::TL_Engine
