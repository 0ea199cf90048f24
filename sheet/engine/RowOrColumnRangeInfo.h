// A worksheet's row or column runs: sorted, non-overlapping runs of indices that
// share one size, cell format, outline level and hidden flag. The sheet finds runs
// here; setting and clearing runs live with the run-list edits.
#pragma once

#include <cstdint>

#include "base/core/ChVector.h"

namespace VRN::TL_Engine {

struct RowOrColumnInfo {
    int32_t m_nSize;          // twips; -1 the sheet default
    int32_t m_nFormat;        // cell-format index; -1 none
    int32_t m_nOutlineLevel;
    bool m_bHidden;

    RowOrColumnInfo() : m_nSize(-1), m_nFormat(-1), m_nOutlineLevel(0), m_bHidden(false) {}
    RowOrColumnInfo(int32_t size, int32_t format, int32_t level, bool hidden)
        : m_nSize(size), m_nFormat(format), m_nOutlineLevel(level), m_bHidden(hidden) {}
    bool operator==(const RowOrColumnInfo& o) const {
        return m_nSize == o.m_nSize && m_nFormat == o.m_nFormat && m_nOutlineLevel == o.m_nOutlineLevel &&
               m_bHidden == o.m_bHidden;
    }
    bool operator!=(const RowOrColumnInfo& o) const { return !(*this == o); }
};

using RunInfo = RowOrColumnInfo;

struct RowOrColumnRangeInfo {
    int32_t m_nFirst;
    int32_t m_nLast;  // inclusive
    RowOrColumnInfo m_info;

    RowOrColumnRangeInfo() : m_nFirst(0), m_nLast(0) {}
    RowOrColumnRangeInfo(int32_t first, int32_t last, const RowOrColumnInfo& info)
        : m_nFirst(first), m_nLast(last), m_info(info) {}
    bool operator==(const RowOrColumnRangeInfo& o) const {
        return m_nFirst == o.m_nFirst && m_nLast == o.m_nLast && m_info == o.m_info;
    }
};

class RowOrColumnRangeInfoList {
public:
    uint32_t GetCount() const { return m_runs.GetCount(); }
    const RowOrColumnRangeInfo& At(uint32_t i) const { return m_runs.At(i); }
    RowOrColumnRangeInfo& At(uint32_t i) { return m_runs.At(i); }

    // Position of the run covering index, -1 when none (binary search).
    int32_t FindRange(int32_t index) const;
    // The covering run's size when it has one (>= 0), else defaultSize.
    int32_t SizeAt(int32_t index, int32_t defaultSize) const;
    // The covering run's cell-format index, -1 when none.
    int32_t FormatAt(int32_t index) const;

    // Removes first..last from every run, cutting or splitting runs that overlap.
    void ClearRange(int32_t first, int32_t last);
    // Gives first..last the info, merging with equal neighbours.
    void SetRange(int32_t first, int32_t last, const RowOrColumnInfo& info);

    void RemoveAll() { m_runs.RemoveAll(); }
    void RemoveRun(uint32_t i) { m_runs.RemoveAt(i); }
    // Room for a row or column inserted at p: runs after p move up, a run holding
    // p grows by one. Runs are not re-merged and nothing is clipped.
    void ShiftUpAt(int32_t p);
    // The row or column at p taken out: runs after p move down, a run holding p
    // shrinks by one and goes when it held p alone.
    void ShiftDownAt(int32_t p);
    bool operator==(const RowOrColumnRangeInfoList& o) const;

private:
    ChVector<RowOrColumnRangeInfo> m_runs;
};

}  // namespace VRN::TL_Engine
