// Byte handling of stored formulas.
#include "sheet/engine/CellFormula.h"

#include <cstring>

#include "base/core/CsException.h"
#include "sheet/engine/SheetErrors.h"

namespace VRN::TL_Engine {

void TCellFormula::Assign(const uint8_t* bytes, uint32_t tokenLength, uint32_t totalLength) {
    if (tokenLength > totalLength || (totalLength > 0 && !bytes)) throw CsException(SheetError::BadIndex);
    m_tokens.assign(bytes, bytes + tokenLength);
    m_extra.assign(bytes + tokenLength, bytes + totalLength);
}

void TCellFormula::Serialize(uint8_t* buffer, uint32_t capacity) const {
    if (capacity < GetTotalSize() || (GetTotalSize() > 0 && !buffer)) throw CsException(SheetError::BadIndex);
    if (!m_tokens.empty()) std::memcpy(buffer, m_tokens.data(), m_tokens.size());
    if (!m_extra.empty()) std::memcpy(buffer + m_tokens.size(), m_extra.data(), m_extra.size());
}

}  // namespace VRN::TL_Engine
