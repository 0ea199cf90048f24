// The record classes of the drawing group, picture store, shape tree and solver
// rules, with the fields their payloads carry. The parser and writer visitors
// fill and store them; nothing here interprets the counters, rules or colour
// lists, which are written back as they were read.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshColor.h"
#include "RXF_officecommon/src/officeart/EshObject.h"
#include "base/core/ChVector.h"
#include "base/core/CsGeometry.h"
#include "base/oc/OcBinaryData.h"

// Drawing group (FDGG): shape-identifier bookkeeping as stored.
class EshDgg : public EshAtom {
public:
    struct EshIdCluster {
        uint32_t dgid = 0;      // the drawing that owns the cluster
        uint32_t cspidCur = 0;  // identifiers of the cluster in use
    };
    EshDgg() : EshAtom(EshRecordType::Dgg, 0), clusters(10) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t spidMax = 0;
    uint32_t cidcl = 0;
    uint32_t cspSaved = 0;
    uint32_t cdgSaved = 0;
    ChVector<EshIdCluster> clusters;
};

// Drawing (FDG); the instance is the drawing identifier.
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

    // The twelve flags as bits 0-11 of the stored word, and back.
    uint32_t GetFlagsWord() const;
    void SetFlagsWord(uint32_t word);

    uint32_t shapeId = 0;
    uint8_t fGroup = 0, fChild = 0, fPatriarch = 0, fDeleted = 0, fOleShape = 0, fHaveMaster = 0;
    uint8_t fFlipH = 0, fFlipV = 0, fConnector = 0, fHaveAnchor = 0, fBackground = 0, fHaveSpt = 0;
};

// A rectangle: group coordinates, child anchors and the presentation client anchor.
class EshRectAtom : public EshAtom {
public:
    EshRectAtom(uint16_t type, uint8_t version) : EshAtom(type, version) {}
    bool Accept(EshVisitor& visitor) override;

    CsRect<long> rect;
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
    EshAlignRule() : EshAtom(EshRecordType::AlignRule, 0), shapeIds(10) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t ruleId = 0;
    uint32_t firstAlignment = 0;
    uint32_t secondAlignment = 0;
    uint8_t flag = 0;
    ChVector<unsigned long> shapeIds;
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

// Regroup items; the instance holds the item count.
class EshRegroupItems : public EshAtom {
public:
    struct Item {
        uint16_t newId = 0;
        uint16_t oldId = 0;
    };
    EshRegroupItems() : EshAtom(EshRecordType::RegroupItems, 0), items(10) {}
    bool Accept(EshVisitor& visitor) override;

    ChVector<Item> items;
};

class EshSelection : public EshAtom {
public:
    EshSelection() : EshAtom(EshRecordType::Selection, 0), shapeIds(10) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t selectionKind = 0;
    uint32_t focusShapeId = 0;
    ChVector<unsigned long> shapeIds;
};

// Most recently used colours, most recent first; the instance holds the count.
class EshColorMRU : public EshAtom {
public:
    EshColorMRU() : EshAtom(EshRecordType::ColorMRU, 0), colors(10) {}
    bool Accept(EshVisitor& visitor) override;

    ChVector<EshColor> colors;
};

class EshSplitMenuColors : public EshAtom {
public:
    EshSplitMenuColors() : EshAtom(EshRecordType::SplitMenuColors, 0), colors(10) {}
    bool Accept(EshVisitor& visitor) override;

    ChVector<EshColor> colors;
};

class EshDeletedPspl : public EshAtom {
public:
    EshDeletedPspl() : EshAtom(EshRecordType::DeletedPspl, 0) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t shapeId = 0;  // 30 significant bits
    uint8_t flag = 0;      // bit 30 of the stored word
    uint8_t fLast = 0;     // bit 31
};

// --- pictures ----------------------------------------------------------------------

namespace EshBlipType {
constexpr uint8_t Error = 0;
constexpr uint8_t Unknown = 1;
constexpr uint8_t Emf = 2;
constexpr uint8_t Wmf = 3;
constexpr uint8_t Pict = 4;
constexpr uint8_t Jpeg = 5;
constexpr uint8_t Png = 6;
constexpr uint8_t Dib = 7;
}  // namespace EshBlipType

// The blip type a picture instance stands for (its lowest bit cleared); 0 for
// an instance of no known type.
uint8_t EshBlipTypeOfInstance(uint16_t instance);

// What every picture description holds: its instance, the second identifier
// (present in the file when the instance is odd) and the picture bytes.
struct EshBlipInfo {
    uint16_t instance = 0;
    uint8_t uid[16] = {};
    OcBinaryData data;

    uint8_t GetBlipType() const { return EshBlipTypeOfInstance(instance); }
    bool HasSecondUid() const { return (instance & 1) != 0; }
};

struct EshBitmapBlipInfo : EshBlipInfo {
    uint8_t tag = 0xFF;
};

struct EshMetafileBlipInfo : EshBlipInfo {
    uint32_t uncompressedSize = 0;
    CsRect<long> bounds;
    CsPoint<long> sizeEmu;
    uint32_t savedSize = 0;
    uint8_t compression = 0xFE;  // 0 deflate, 0xFE none
    uint8_t filter = 0xFE;
};

struct EshDibPaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, reserved = 0;
};

struct EshDibBlipInfo : EshBlipInfo {
    EshDibBlipInfo() = default;
    EshDibBlipInfo(const EshDibBlipInfo&) = delete;
    EshDibBlipInfo& operator=(const EshDibBlipInfo&) = delete;
    ~EshDibBlipInfo() { delete[] palette; }

    // Frees the palette and makes room for n entries, none stored.
    void DibPaletteReserve(uint32_t n);
    // Stores the next entry; CsException 1006 past the reserved room.
    void DibPaletteAppend(uint8_t red, uint8_t green, uint8_t blue, uint8_t reserved);

    uint8_t tag = 0xFF;
    uint32_t headerSize = 0;
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bitCount = 0;
    uint32_t compression = 0, imageSize = 0;
    int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
    uint32_t colorsUsed = 0, colorsImportant = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0, colorSpaceType = 0;
    uint32_t endpoints[9] = {};
    uint32_t gammaRed = 0, gammaGreen = 0, gammaBlue = 0;
    uint32_t intent = 0, profileData = 0, profileSize = 0, reserved = 0;
    EshDibPaletteEntry* palette = nullptr;
    uint32_t paletteCount = 0;
    uint32_t paletteCapacity = 0;
};

// A picture record (0xF018 + blip type); uid is its first identifier.
class EshBlip : public EshAtom {
public:
    explicit EshBlip(uint16_t type) : EshAtom(type, 0) {}
    explicit EshBlip(const EshHeader& header) : EshAtom(header) {}
    EshBlip(const EshBlip&) = delete;
    EshBlip& operator=(const EshBlip&) = delete;

    uint8_t GetBlipType() const { return static_cast<uint8_t>(GetType() - 0xF018); }

    uint8_t uid[16] = {};
};

// A picture with its description and a second description of its own instance
// (0xFFE, blip type unknown, when the record holds one picture).
template <class Info>
class EshBlipT : public EshBlip {
public:
    explicit EshBlipT(uint16_t type) : EshBlip(type) {}
    explicit EshBlipT(const EshHeader& header) : EshBlip(header) {}

    // The description follows the record's own instance.
    Info& GetInfo() {
        info.instance = static_cast<uint16_t>(GetInstance());
        return info;
    }

    Info info;
    Info extraInfo;
};

class EshBitmapBlip : public EshBlipT<EshBitmapBlipInfo> {
public:
    explicit EshBitmapBlip(uint16_t type = EshRecordType::BlipPng) : EshBlipT(type) {}
    explicit EshBitmapBlip(const EshHeader& header) : EshBlipT(header) {}
    bool Accept(EshVisitor& visitor) override;
};

class EshDibBlip : public EshBlipT<EshDibBlipInfo> {
public:
    explicit EshDibBlip(uint16_t type = EshRecordType::BlipDib) : EshBlipT(type) {}
    bool Accept(EshVisitor& visitor) override;
};

class EshMetafileBlip : public EshBlipT<EshMetafileBlipInfo> {
public:
    explicit EshMetafileBlip(uint16_t type = EshRecordType::BlipEmf) : EshBlipT(type) {}
    bool Accept(EshVisitor& visitor) override;
};

// A picture-store entry (FBSE); the instance is the Windows blip type. The
// picture record is held in memory (delay offset -1) or in the delay stream.
class EshBSE : public EshAtom {
public:
    EshBSE() : EshAtom(EshRecordType::BSE, 2) {}
    ~EshBSE() override {
        delete m_blip;
        delete[] m_name;
    }
    EshBSE(const EshBSE&) = delete;
    EshBSE& operator=(const EshBSE&) = delete;
    bool Accept(EshVisitor& visitor) override;

    uint8_t GetWin32BlipType() const { return m_win32BlipType; }
    void SetWin32BlipType(uint8_t t) { m_win32BlipType = t; }
    uint8_t GetMacBlipType() const { return m_macBlipType; }
    void SetMacBlipType(uint8_t t) { m_macBlipType = t; }
    uint16_t GetTag() const { return m_tag; }
    void SetTag(uint16_t tag) { m_tag = tag; }
    uint32_t GetBlipSize() const { return m_size; }
    void SetBlipSize(uint32_t size) { m_size = size; }
    uint32_t GetRefCount() const { return m_refCount; }
    void SetRefCount(uint32_t n) { m_refCount = n; }
    // The picture's offset in the delay stream, -1 once the picture is held here;
    // the file's 32 bits as they are.
    int32_t GetDelayOffset() const { return m_delayOffset; }
    void SetDelayOffset(int32_t offset) { m_delayOffset = offset; }
    uint8_t GetUsage() const { return m_usage; }
    void SetUsage(uint8_t usage) { m_usage = usage; }
    uint8_t GetNameLength() const { return m_nameLength; }
    void SetNameLength(uint8_t n) { m_nameLength = n; }
    uint8_t GetUnused2() const { return m_unused2; }
    void SetUnused2(uint8_t v) { m_unused2 = v; }
    uint8_t GetUnused3() const { return m_unused3; }
    void SetUnused3(uint8_t v) { m_unused3 = v; }
    const char16_t* GetName() const { return m_name; }
    // Takes ownership (an array made with new[]); the previous name is deleted.
    void SetName(char16_t* name) {
        if (name != m_name) delete[] m_name;
        m_name = name;
    }
    EshBlip* GetBlip() const { return m_blip; }
    // Takes ownership; the previous picture is deleted.
    void SetBlip(EshBlip* blip) {
        if (blip != m_blip) delete m_blip;
        m_blip = blip;
    }
    uint8_t* GetUid() { return m_uid; }
    const uint8_t* GetUid() const { return m_uid; }
    uint16_t GetBlipType() const { return static_cast<uint16_t>(GetInstance()); }

private:
    EshBlip* m_blip = nullptr;
    char16_t* m_name = nullptr;
    uint32_t m_size = 0;
    uint32_t m_refCount = 0;
    int32_t m_delayOffset = 0;
    uint16_t m_tag = 0;
    uint8_t m_usage = 0;
    uint8_t m_nameLength = 0;
    uint8_t m_win32BlipType = 1;
    uint8_t m_macBlipType = 1;
    uint8_t m_unused2 = 0;
    uint8_t m_unused3 = 0;
    uint8_t m_uid[16] = {};
};
