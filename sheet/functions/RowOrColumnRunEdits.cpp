// Clearing and setting ranges of a row or column run list: runs are cut, split
// and merged so the list stays sorted, without overlaps or equal neighbours.
#include "sheet/engine/RowOrColumnRangeInfo.h"

namespace VRN::TL_Engine {

void RowOrColumnRangeInfoList::ClearRange(int32_t a, int32_t b) {
    uint32_t i = 0;
    while (i < m_runs.GetCount()) {
        RowOrColumnRangeInfo& r = m_runs.At(i);
        if (r.m_nLast < a || r.m_nFirst > b) {
            ++i;
            continue;
        }
        if (r.m_nFirst >= a && r.m_nLast <= b) {
            m_runs.RemoveAt(i);  // the next run moved into place
            continue;
        }
        if (r.m_nFirst < a && r.m_nLast > b) {
            RowOrColumnRangeInfo tail(b + 1, r.m_nLast, r.m_info);
            r.m_nLast = a - 1;
            m_runs.InsertAt(i + 1, tail);
            i += 2;
            continue;
        }
        if (r.m_nFirst < a)
            r.m_nLast = a - 1;
        else
            r.m_nFirst = b + 1;
        ++i;
    }
}

void RowOrColumnRangeInfoList::SetRange(int32_t a, int32_t b, const RowOrColumnInfo& info) {
    ClearRange(a, b);
    uint32_t j = 0;
    while (j < m_runs.GetCount() && m_runs.At(j).m_nFirst <= b && m_runs.At(j).m_nLast < a) ++j;
    m_runs.InsertAt(j, RowOrColumnRangeInfo(a, b, info));
    if (j + 1 < m_runs.GetCount()) {
        const RowOrColumnRangeInfo next = m_runs.At(j + 1);
        if (next.m_nFirst == b + 1 && next.m_info == info) {
            m_runs.At(j).m_nLast = next.m_nLast;
            m_runs.RemoveAt(j + 1);
        }
    }
    if (j > 0) {
        RowOrColumnRangeInfo& prev = m_runs.At(j - 1);
        if (prev.m_nLast == a - 1 && prev.m_info == info) {
            prev.m_nLast = m_runs.At(j).m_nLast;
            m_runs.RemoveAt(j);
        }
    }
}

}  // namespace VRN::TL_Engine
