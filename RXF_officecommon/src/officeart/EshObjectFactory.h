// Creates an empty drawing object for a record type or object kind: the reader's
// clients ask it for each record they want to read, the parser for a picture
// embedded in a picture-store entry. Formats derive their own for client records.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshObject.h"
#include "base/core/ChAutoPointable.h"

class EshObjectFactory : public ChAutoPointable {
public:
    EshObjectFactory() = default;
    ~EshObjectFactory() override = default;

    // A new object owned by the caller, or null when the type gets none.
    virtual EshObject* Create(uint16_t typeOrKind, uint8_t version);

    // With generic atoms on, records without a class of their own come back as
    // raw atoms and the shape-tree atoms as their classes.
    void SetCreateGenericAtoms(bool on) { m_generic = on ? 1 : 0; }
    bool GetCreateGenericAtoms() const { return m_generic != 0; }

private:
    uint8_t m_generic = 0;
};
