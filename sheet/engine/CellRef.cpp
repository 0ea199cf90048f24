// Range arithmetic of the cell address types.
#include "sheet/engine/CellRef.h"

#include <algorithm>

namespace VRN::TL_Engine {

void TCellRange::Unite(const TCellRange& other) {
    if (!other.IsValid()) return;
    if (!IsValid()) {
        *this = other;
        return;
    }
    m_tl.m_nRow = std::min(m_tl.m_nRow, other.m_tl.m_nRow);
    m_tl.m_nCol = std::min(m_tl.m_nCol, other.m_tl.m_nCol);
    m_br.m_nRow = std::max(m_br.m_nRow, other.m_br.m_nRow);
    m_br.m_nCol = std::max(m_br.m_nCol, other.m_br.m_nCol);
}

void TCellRange::Intersect(const TCellRange& other) {
    TCellRange r(std::max(m_tl.m_nRow, other.m_tl.m_nRow), std::max(m_tl.m_nCol, other.m_tl.m_nCol),
                 std::min(m_br.m_nRow, other.m_br.m_nRow), std::min(m_br.m_nCol, other.m_br.m_nCol));
    if (!IsValid() || !other.IsValid() || r.m_tl.m_nRow > r.m_br.m_nRow || r.m_tl.m_nCol > r.m_br.m_nCol)
        *this = TCellRange();
    else
        *this = r;
}

TCellRange MakeOrderedRange(const TCellRef& a, const TCellRef& b) {
    return TCellRange(std::min(a.m_nRow, b.m_nRow), std::min(a.m_nCol, b.m_nCol), std::max(a.m_nRow, b.m_nRow),
                      std::max(a.m_nCol, b.m_nCol));
}

}  // namespace VRN::TL_Engine
