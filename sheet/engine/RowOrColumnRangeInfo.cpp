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

namespace {

// The run holding p, else the last run starting before p; -1 when p precedes all.
int32_t AnchorRun(const RowOrColumnRangeInfoList& l, int32_t p, bool& holds) {
    int32_t i = l.FindRange(p);
    holds = i >= 0;
    if (holds) return i;
    int32_t lo = 0, hi = static_cast<int32_t>(l.GetCount()) - 1, found = -1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (l.At(static_cast<uint32_t>(mid)).m_nFirst < p) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

}  // namespace

void RowOrColumnRangeInfoList::ShiftUpAt(int32_t p) {
    if (m_runs.GetCount() == 0 || m_runs.Last().m_nLast < p) return;
    bool holds = false;
    int32_t anchor = AnchorRun(*this, p, holds);
    for (uint32_t i = static_cast<uint32_t>(anchor + 1); i < m_runs.GetCount(); ++i) {
        ++m_runs.At(i).m_nFirst;
        ++m_runs.At(i).m_nLast;
    }
    if (holds) ++m_runs.At(static_cast<uint32_t>(anchor)).m_nLast;
}

void RowOrColumnRangeInfoList::ShiftDownAt(int32_t p) {
    if (m_runs.GetCount() == 0 || m_runs.Last().m_nLast < p) return;
    bool holds = false;
    int32_t anchor = AnchorRun(*this, p, holds);
    for (uint32_t i = static_cast<uint32_t>(anchor + 1); i < m_runs.GetCount(); ++i) {
        --m_runs.At(i).m_nFirst;
        --m_runs.At(i).m_nLast;
    }
    if (holds) {
        RowOrColumnRangeInfo& r = m_runs.At(static_cast<uint32_t>(anchor));
        if (r.m_nFirst == r.m_nLast)
            m_runs.RemoveAt(static_cast<uint32_t>(anchor));
        else
            --r.m_nLast;
    }
}

bool RowOrColumnRangeInfoList::operator==(const RowOrColumnRangeInfoList& o) const {
    if (m_runs.GetCount() != o.m_runs.GetCount()) return false;
    for (uint32_t i = 0; i < m_runs.GetCount(); ++i)
        if (!(m_runs.At(i) == o.m_runs.At(i))) return false;
    return true;
}

}  // namespace VRN::TL_Engine
