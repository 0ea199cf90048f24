// Atoms whose payload is kept as plain bytes: EshRawAtom for record types without
// a class of their own, EshQuickTimeData for the movie data of a shape (0xF121).
#pragma once

#include "RXF_officecommon/src/officeart/EshObject.h"
#include "base/oc/OcBinaryData.h"

class EshRawAtom : public EshAtom {
public:
    EshRawAtom(uint16_t type, uint8_t version) : EshAtom(type, version) {}
    explicit EshRawAtom(const EshHeader& header) : EshAtom(header) {}
    bool Accept(EshVisitor& visitor) override;

    OcBinaryData& GetData() { return m_data; }
    const OcBinaryData& GetData() const { return m_data; }

private:
    OcBinaryData m_data;
};

class EshQuickTimeData : public EshAtom {
public:
    EshQuickTimeData() : EshAtom(EshRecordType::QuickTimeData, 3) { SetInstance(1); }
    bool Accept(EshVisitor& visitor) override;

    OcBinaryData& GetData() { return m_data; }
    const OcBinaryData& GetData() const { return m_data; }

private:
    OcBinaryData m_data;
};
