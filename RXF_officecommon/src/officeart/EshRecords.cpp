// Double dispatch of the record classes that keep their payload as fields or bytes.
#include "RXF_officecommon/src/officeart/EshRecords.h"

#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshVisitor.h"
#include "base/core/CsException.h"

uint32_t EshSp::GetFlagsWord() const {
    const uint8_t flags[12] = {fGroup, fChild,  fPatriarch, fDeleted,    fOleShape,   fHaveMaster,
                               fFlipH, fFlipV, fConnector, fHaveAnchor, fBackground, fHaveSpt};
    uint32_t word = 0;
    for (int i = 0; i < 12; ++i)
        if (flags[i]) word |= 1u << i;
    return word;
}

void EshSp::SetFlagsWord(uint32_t w) {
    uint8_t* flags[12] = {&fGroup, &fChild,  &fPatriarch, &fDeleted,    &fOleShape,   &fHaveMaster,
                          &fFlipH, &fFlipV, &fConnector, &fHaveAnchor, &fBackground, &fHaveSpt};
    for (int i = 0; i < 12; ++i) *flags[i] = (w >> i) & 1;
}

uint8_t EshBlipTypeOfInstance(uint16_t instance) {
    switch (instance & ~1u) {
        case 0x216: return EshBlipType::Wmf;
        case 0x3D4: return EshBlipType::Emf;
        case 0x46A: return EshBlipType::Jpeg;
        case 0x542: return EshBlipType::Pict;
        case 0x6E0: return EshBlipType::Png;
        case 0x7A8: return EshBlipType::Dib;
        case 0xFFE: return EshBlipType::Unknown;
        default: return EshBlipType::Error;
    }
}

void EshDibBlipInfo::DibPaletteReserve(uint32_t n) {
    EshDibPaletteEntry* room = n ? new EshDibPaletteEntry[n] : nullptr;
    delete[] palette;
    palette = room;
    paletteCapacity = n;
    paletteCount = 0;
}

void EshDibBlipInfo::DibPaletteAppend(uint8_t red, uint8_t green, uint8_t blue, uint8_t res) {
    if (paletteCount >= paletteCapacity) throw CsException(CsError::IndexOutOfRange);
    palette[paletteCount++] = EshDibPaletteEntry{red, green, blue, res};
}

bool EshRawAtom::Accept(EshVisitor& v) { return visitObject<EshRawAtom>(*this, v); }
bool EshQuickTimeData::Accept(EshVisitor& v) { return visitObject<EshQuickTimeData>(*this, v); }
bool EshDgg::Accept(EshVisitor& v) { return visitObject<EshDgg>(*this, v); }
bool EshDg::Accept(EshVisitor& v) { return visitObject<EshDg>(*this, v); }
bool EshSp::Accept(EshVisitor& v) { return visitObject<EshSp>(*this, v); }
bool EshRectAtom::Accept(EshVisitor& v) { return visitObject<EshRectAtom>(*this, v); }
bool EshConnectorRule::Accept(EshVisitor& v) { return visitObject<EshConnectorRule>(*this, v); }
bool EshAlignRule::Accept(EshVisitor& v) { return visitObject<EshAlignRule>(*this, v); }
bool EshArcRule::Accept(EshVisitor& v) { return visitObject<EshArcRule>(*this, v); }
bool EshCalloutRule::Accept(EshVisitor& v) { return visitObject<EshCalloutRule>(*this, v); }
bool EshRegroupItems::Accept(EshVisitor& v) { return visitObject<EshRegroupItems>(*this, v); }
bool EshSelection::Accept(EshVisitor& v) { return visitObject<EshSelection>(*this, v); }
bool EshColorMRU::Accept(EshVisitor& v) { return visitObject<EshColorMRU>(*this, v); }
bool EshSplitMenuColors::Accept(EshVisitor& v) { return visitObject<EshSplitMenuColors>(*this, v); }
bool EshDeletedPspl::Accept(EshVisitor& v) { return visitObject<EshDeletedPspl>(*this, v); }
bool EshBitmapBlip::Accept(EshVisitor& v) { return visitObject<EshBitmapBlip>(*this, v); }
bool EshDibBlip::Accept(EshVisitor& v) { return visitObject<EshDibBlip>(*this, v); }
bool EshMetafileBlip::Accept(EshVisitor& v) { return visitObject<EshMetafileBlip>(*this, v); }
bool EshBSE::Accept(EshVisitor& v) { return visitObject<EshBSE>(*this, v); }
