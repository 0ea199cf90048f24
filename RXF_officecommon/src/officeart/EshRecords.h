// The record classes of the drawing group, picture store, shape tree and rules,
// with the fields their payloads carry. The parser and writer visitors fill and
// store them; each class takes part in the double dispatch as itself.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshColor.h"
#include "RXF_officecommon/src/officeart/EshObject.h"
#include "base/core/ChByteBuffer.h"
#include "base/core/ChVector.h"

// Drawing group (FDGG): shape-id counters and the id clusters, kept as read.
class EshDgg : public EshAtom {
public:
    struct Cluster {
        uint32_t drawingId = 0;
        uint32_t shapeIdsUsed = 0;
    };
    EshDgg() : EshAtom(EshRecordType::Dgg, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t maxShapeId = 0;
    uint32_t clusterCountPlusOne = 0;
    uint32_t shapesSaved = 0;
    uint32_t drawingsSaved = 0;
    ChVector<Cluster> clusters;
};

// Drawing (FDG): the number of shapes and the last shape id.
class EshDg : public EshAtom {
public:
    EshDg() : EshAtom(EshRecordType::Dg, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t shapeCount = 0;
    uint32_t lastShapeId = 0;
};

// Shape (FSP): the shape id and its flags; the shape type is the instance.
class EshSp : public EshAtom {
public:
    EshSp() : EshAtom(EshRecordType::Sp, 2) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t shapeId = 0;
    uint8_t fGroup = 0, fChild = 0, fPatriarch = 0, fDeleted = 0, fOleShape = 0, fHaveMaster = 0;
    uint8_t fFlipH = 0, fFlipV = 0, fConnector = 0, fHaveAnchor = 0, fBackground = 0, fHaveSpt = 0;
};

// A rectangle: group coordinates, child anchors and the presentation client anchor.
class EshRectAtom : public EshAtom {
public:
    EshRectAtom(uint16_t type, uint8_t version) : EshAtom(type, version) {}
    bool Accept(EshVisitor& visitor) override;

    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class EshSpgr : public EshRectAtom {
public:
    EshSpgr() : EshRectAtom(EshRecordType::Spgr, 1) {}
};

class EshChildAnchor : public EshRectAtom {
public:
    EshChildAnchor() : EshRectAtom(EshRecordType::ChildAnchor, 0) {}
};

class EshConnectorRule : public EshAtom {
public:
    EshConnectorRule() : EshAtom(EshRecordType::ConnectorRule, 1) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t ruleId = 0, shapeA = 0, shapeB = 0, connector = 0, siteA = 0, siteB = 0;
};

class EshAlignRule : public EshAtom {
public:
    EshAlignRule() : EshAtom(EshRecordType::AlignRule, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t ruleId = 0;
    uint32_t firstAlignment = 0;
    uint32_t secondAlignment = 0;
    uint8_t flag = 0;
    ChVector<uint32_t> shapeIds;
};

class EshArcRule : public EshAtom {
public:
    EshArcRule() : EshAtom(EshRecordType::ArcRule, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t ruleId = 0, shapeId = 0;
};

class EshCalloutRule : public EshAtom {
public:
    EshCalloutRule() : EshAtom(EshRecordType::CalloutRule, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t ruleId = 0, shapeId = 0;
};

class EshRegroupItems : public EshAtom {
public:
    struct Item {
        uint16_t newId = 0;
        uint16_t oldId = 0;
    };
    EshRegroupItems() : EshAtom(EshRecordType::RegroupItems, 0) {}
    bool Accept(EshVisitor& visitor) override;

    ChVector<Item> items;
};

class EshSelection : public EshAtom {
public:
    EshSelection() : EshAtom(EshRecordType::Selection, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t selectionKind = 0;
    uint32_t focusShapeId = 0;
    ChVector<uint32_t> shapeIds;
};

class EshColorMRU : public EshAtom {
public:
    EshColorMRU() : EshAtom(EshRecordType::ColorMRU, 0) {}
    bool Accept(EshVisitor& visitor) override;

    ChVector<EshColor> colors;
};

class EshSplitMenuColors : public EshAtom {
public:
    EshSplitMenuColors() : EshAtom(EshRecordType::SplitMenuColors, 0) {}
    bool Accept(EshVisitor& visitor) override;

    ChVector<EshColor> colors;
};

class EshDeletedPspl : public EshAtom {
public:
    EshDeletedPspl() : EshAtom(EshRecordType::DeletedPspl, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t shapeId = 0;
    uint8_t flag = 0;
    uint8_t lastEntry = 0;
};

// A picture record: identifiers (the second one present when the instance is
// odd), a tag or metafile header, and the picture bytes.
class EshBlip : public EshAtom {
public:
    EshBlip(uint16_t type, uint8_t version) : EshAtom(type, version) {}

    uint8_t uid[16] = {};
    uint8_t secondUid[16] = {};
    ChByteBuffer data;
};

class EshBitmapBlip : public EshBlip {
public:
    explicit EshBitmapBlip(uint16_t type = EshRecordType::BlipPng) : EshBlip(type, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint8_t tag = 0;
};

class EshDibBlip : public EshBlip {
public:
    EshDibBlip() : EshBlip(EshRecordType::BlipDib, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint8_t tag = 0;
};

class EshMetafileBlip : public EshBlip {
public:
    explicit EshMetafileBlip(uint16_t type = EshRecordType::BlipEmf) : EshBlip(type, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t uncompressedSize = 0;
    int32_t boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0;
    int32_t sizeX = 0, sizeY = 0;
    uint8_t compression = 0;
    uint8_t filter = 0;
};

// A picture-store entry (FBSE); the picture record may follow it or live in the
// delay stream.
class EshBSE : public EshAtom {
public:
    EshBSE() : EshAtom(EshRecordType::BSE, 2) {}
    ~EshBSE() override { delete m_blip; }
    EshBSE(const EshBSE&) = delete;
    EshBSE& operator=(const EshBSE&) = delete;
    bool Accept(EshVisitor& visitor) override;

    uint32_t GetDelayOffset() const { return delayOffset; }
    void SetDelayOffset(uint32_t offset) { delayOffset = offset; }
    EshAtom* GetBlip() const { return m_blip; }
    // Takes ownership; the previous picture is deleted.
    void SetBlip(EshAtom* blip) {
        if (blip != m_blip) delete m_blip;
        m_blip = blip;
    }

    uint8_t typeWin32 = 0;
    uint8_t typeMacOS = 0;
    uint8_t uid[16] = {};
    uint16_t tag = 0;
    uint32_t size = 0;
    uint32_t refCount = 0;
    uint32_t delayOffset = 0;
    uint8_t usage = 0;

private:
    EshAtom* m_blip = nullptr;
};
