// The property groups: typed faces of a shape's property tables (fill, stroke,
// shadow, extrusion, text box, text path, callout, skew, path, image data, locks,
// the shape's and the group's own properties, diagram, background). A group holds
// no values: it reads and writes its owner's content record set, and offers for
// each property it knows a presence test, a read, a write and a default.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshColor.h"
#include "RXF_officecommon/src/officeart/EshOpt.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "base/core/CsGeometry.h"
#include "base/core/CsString.h"

// The records behind every shape, group, background and defaults object.
struct EshContentRecordSet {
    EshOpt primary{EshRecordType::Opt};
    EshOpt tertiary{EshRecordType::TertiaryOpt};
    EshSp shape;
    int32_t anchor[4] = {0, 0, 0, 0};  // left, top, right, bottom

    // Both tables, the shape record and the anchor of other; the tables keep
    // their own headers.
    void CopyFrom(const EshContentRecordSet& other);
};

// Fixed 16.16 values and floats, in single precision.
inline float FixedToFloat(int32_t v) { return static_cast<float>(v) * (1.0f / 65536.0f); }
int32_t FloatToFixed(float f);

class EshPropertyGroup : public EshObject {
public:
    EshPropertyGroup(uint16_t kind, EshContentRecordSet* content) : EshObject(kind), m_content(content) {}
    EshPropertyGroup(const EshPropertyGroup&) = delete;
    EshPropertyGroup& operator=(const EshPropertyGroup&) = delete;

    EshContentRecordSet* GetContent() const { return m_content; }
    // Replaces the records behind this group with a copy of those behind other.
    void CopyRecordSet(const EshPropertyGroup& other) {
        if (m_content && other.m_content) m_content->CopyFrom(*other.m_content);
    }

protected:
    EshOpt& Table(bool tertiary) const { return tertiary ? m_content->tertiary : m_content->primary; }
    bool HasValue(bool tertiary, unsigned long id) const { return Table(tertiary).HasProperty(id); }
    uint32_t GetWord(bool tertiary, unsigned long id) const { return Table(tertiary).GetProperty(id).first; }
    uint8_t GetFlag(bool tertiary, unsigned long id) const { return (GetWord(tertiary, id) & 0xFF) ? 1 : 0; }
    int32_t GetOpacity(bool tertiary, unsigned long id) const {
        const int32_t v = static_cast<int32_t>(GetWord(tertiary, id));
        return v >= 0x10000 ? 0xFFFF : v;
    }
    void SetWord(bool tertiary, unsigned long id, int kind, uint32_t value) {
        Table(tertiary).SetProperty(id, kind, value);
    }
    EshColor& GetColour(bool tertiary, unsigned long id) const { return Table(tertiary).GetColor(id); }
    void SetColour(bool tertiary, unsigned long id, const EshColor& c) { Table(tertiary).SetColor(id, c); }
    CsString* GetString(bool tertiary, unsigned long id) const { return Table(tertiary).GetString(id); }
    void SetString(bool tertiary, unsigned long id, CsString* s) { Table(tertiary).SetString(id, s); }
    EshPropVal* GetPropVal(bool tertiary, unsigned long id) const { return Table(tertiary).GetPropVal(id); }
    void RemoveValue(bool tertiary, unsigned long id) { Table(tertiary).RemoveProperty(id); }

private:
    EshContentRecordSet* m_content;
};

class EshFill : public EshPropertyGroup {
public:
    explicit EshFill(EshContentRecordSet* content) : EshPropertyGroup(EshObjectKind::Fill, content) {}
#define ESH_ACCESSORS_EshFill
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshFill
    int32_t GetFillTypeOrSolid() const { return HasFillType() ? GetFillType() : 0; }
    // Removes every fill property, fUseShapeAnchor from the primary table included.
    void Clear();
    // The back colour a shape's colour references fall back to (not the white of fill drawing).
    static void DefaultReferencedFillBackColor(EshColor& out) { out.SetRGB(203, 203, 203); }
};

class EshStroke : public EshPropertyGroup {
public:
    explicit EshStroke(EshContentRecordSet* content) : EshPropertyGroup(EshObjectKind::Stroke, content) {}
#define ESH_ACCESSORS_EshStroke
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshStroke
    void Clear();
};

class EshShadow : public EshPropertyGroup {
public:
    explicit EshShadow(EshContentRecordSet* content) : EshPropertyGroup(EshObjectKind::Shadow, content) {}
#define ESH_ACCESSORS_EshShadow
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshShadow
    bool IsShadowed() const { return (HasFShadow() ? GetFShadow() : DefaultFShadow()) != 0; }
};

class EshSkew : public EshPropertyGroup {
public:
    explicit EshSkew(EshContentRecordSet* content) : EshPropertyGroup(EshObjectKind::Skew, content) {}
#define ESH_ACCESSORS_EshSkew
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshSkew
};

class EshExtrusion : public EshPropertyGroup {
public:
    explicit EshExtrusion(EshContentRecordSet* content) : EshPropertyGroup(EshObjectKind::Extrusion, content) {}
#define ESH_ACCESSORS_EshExtrusion
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshExtrusion
};

class EshTextBox : public EshPropertyGroup {
public:
    explicit EshTextBox(EshContentRecordSet* content) : EshPropertyGroup(EshObjectKind::TextBox, content) {}
#define ESH_ACCESSORS_EshTextBox
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshTextBox
};

class EshTextPath : public EshPropertyGroup {
public:
    explicit EshTextPath(EshContentRecordSet* content) : EshPropertyGroup(EshObjectKind::TextPath, content) {}
#define ESH_ACCESSORS_EshTextPath
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshTextPath
};

class EshCallout : public EshPropertyGroup {
public:
    explicit EshCallout(EshContentRecordSet* content) : EshPropertyGroup(EshObjectKind::Callout, content) {}
};

class EshPath : public EshPropertyGroup {
public:
    explicit EshPath(EshContentRecordSet* content) : EshPropertyGroup(EshObjectKind::Path, content) {}
#define ESH_ACCESSORS_EshPath
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshPath
};

class EshShapeDefaultsImageData : public EshPropertyGroup {
public:
    explicit EshShapeDefaultsImageData(EshContentRecordSet* content)
        : EshPropertyGroup(EshObjectKind::ShapeImageData, content) {}
#define ESH_ACCESSORS_EshShapeDefaultsImageData
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshShapeDefaultsImageData
};

class EshShapeImageData : public EshShapeDefaultsImageData {
public:
    explicit EshShapeImageData(EshContentRecordSet* content) : EshShapeDefaultsImageData(content) {}
};

class EshContentLocks : public EshPropertyGroup {
public:
#define ESH_ACCESSORS_EshContentLocks
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshContentLocks
    // Presence, not value, decides.
    bool HasAnyLock() const;

protected:
    EshContentLocks(uint16_t kind, EshContentRecordSet* content) : EshPropertyGroup(kind, content) {}
};

class EshShapeLocks : public EshContentLocks {
public:
    explicit EshShapeLocks(EshContentRecordSet* content) : EshContentLocks(EshObjectKind::ShapeLocks, content) {}
#define ESH_ACCESSORS_EshShapeLocks
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshShapeLocks
    bool HasAnyLock() const;
};

class EshGroupLocks : public EshContentLocks {
public:
    explicit EshGroupLocks(EshContentRecordSet* content) : EshContentLocks(EshObjectKind::GroupLocks, content) {}
};

// Placement of a shape: its anchor, rotation in degrees (0 to 360) and flips.
struct EshTransform {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    double rotation = 0.0;
    uint8_t flipH = 0;
    uint8_t flipV = 0;
};

class EshContentProperties : public EshPropertyGroup {
public:
#define ESH_ACCESSORS_EshContentProperties
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshContentProperties
    EshTransform GetTransform() const;
    void SetTransform(const EshTransform& transform);
    uint8_t GetFlipH() const { return GetContent()->shape.fFlipH; }
    uint8_t GetFlipV() const { return GetContent()->shape.fFlipV; }
    void SetFlipH(bool b) { GetContent()->shape.fFlipH = b ? 1 : 0; }
    void SetFlipV(bool b) { GetContent()->shape.fFlipV = b ? 1 : 0; }
    void SetShapeId(uint32_t id) { GetContent()->shape.shapeId = id; }

protected:
    EshContentProperties(uint16_t kind, EshContentRecordSet* content) : EshPropertyGroup(kind, content) {}
};

// The black-and-white modes of a background or defaults object.
class EshBackgroundProperties {
public:
    virtual ~EshBackgroundProperties() = default;
    virtual bool HasBWMode() const = 0;
    virtual int32_t GetBWMode() const = 0;
    virtual void SetBWMode(int32_t value) = 0;
    virtual bool HasBWModePureBW() const = 0;
    virtual int32_t GetBWModePureBW() const = 0;
    virtual void SetBWModePureBW(int32_t value) = 0;
    virtual bool HasBWModeBW() const = 0;
    virtual int32_t GetBWModeBW() const = 0;
    virtual void SetBWModeBW(int32_t value) = 0;
};

// Adds the border colours that shapes and the shape defaults carry.
class EshShapeDefaultsProperties : public EshBackgroundProperties {
public:
    virtual bool HasBorderTopColor() const = 0;
    virtual EshColor& GetBorderTopColor() const = 0;
    virtual void SetBorderTopColor(const EshColor& value) = 0;
    virtual bool HasBorderLeftColor() const = 0;
    virtual EshColor& GetBorderLeftColor() const = 0;
    virtual void SetBorderLeftColor(const EshColor& value) = 0;
    virtual bool HasBorderBottomColor() const = 0;
    virtual EshColor& GetBorderBottomColor() const = 0;
    virtual void SetBorderBottomColor(const EshColor& value) = 0;
    virtual bool HasBorderRightColor() const = 0;
    virtual EshColor& GetBorderRightColor() const = 0;
    virtual void SetBorderRightColor(const EshColor& value) = 0;
    virtual void ClearBlackWhiteAndBorders() = 0;
};

class EshShapeProperties : public EshContentProperties, public EshShapeDefaultsProperties {
public:
    explicit EshShapeProperties(EshContentRecordSet* content)
        : EshContentProperties(EshObjectKind::ShapeProperties, content) {}
#define ESH_ACCESSORS_EshShapeProperties
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshShapeProperties
    // Adjust values 0 to 9 (adjustValue to adjust10Value); other indexes are absent.
    bool HasAdjustValue(uint32_t i) const { return i < 10 && HasValue(false, 0x0147 + i); }
    int32_t GetAdjustValue(uint32_t i) const {
        return i < 10 ? static_cast<int32_t>(GetWord(false, 0x0147 + i)) : 0;
    }
    int16_t GetShapeType() const { return GetContent()->shape.GetInstance(); }
    void SetShapeType(int32_t type) { GetContent()->shape.SetInstance(static_cast<uint16_t>(type)); }
    uint8_t GetHaveShapeType() const { return GetContent()->shape.fHaveSpt; }
    void ClearBlackWhiteAndBorders() override;
};

// The three flags of a table group shape.
struct EshTableFlags {
    uint8_t isTable = 0;
    uint8_t isTablePlaceholder = 0;
    uint8_t isTableRTL = 0;
};

class EshGroupProperties : public EshContentProperties {
public:
    explicit EshGroupProperties(EshContentRecordSet* content)
        : EshContentProperties(EshObjectKind::GroupProperties, content) {}
    bool HasTableProperties() const { return HasValue(true, 0x039F); }
    EshTableFlags GetTableProperties() const;
    // The group's child coordinate record, which the group object owns.
    void SetChildRectRecord(EshSpgr* record) { m_childRect = record; }
    CsRect<int32_t> GetChildRect() const;
    void SetChildRect(const CsRect<int32_t>& rect);

private:
    EshSpgr* m_childRect = nullptr;
};

class EshDiagram : public EshPropertyGroup {
public:
    explicit EshDiagram(EshContentRecordSet* content) : EshPropertyGroup(EshObjectKind::Diagram, content) {}
#define ESH_ACCESSORS_EshDiagram
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshDiagram
};

class EshBackgroundPropertiesImpl : public EshPropertyGroup, public EshBackgroundProperties {
public:
    explicit EshBackgroundPropertiesImpl(EshContentRecordSet* content)
        : EshPropertyGroup(EshObjectKind::BackgroundProperties, content) {}
#define ESH_ACCESSORS_EshBackgroundPropertiesImpl
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshBackgroundPropertiesImpl
};

// The drawing group's default black-and-white modes and border colours.
class EshShapeDefaultsPropertiesImpl : public EshBackgroundPropertiesImpl, public EshShapeDefaultsProperties {
public:
    explicit EshShapeDefaultsPropertiesImpl(EshContentRecordSet* content) : EshBackgroundPropertiesImpl(content) {}
#define ESH_ACCESSORS_EshShapeDefaultsPropertiesImpl
#include "RXF_officecommon/src/officeart/EshPropertyGroupAccessors.inc"
#undef ESH_ACCESSORS_EshShapeDefaultsPropertiesImpl
    void ClearBlackWhiteAndBorders() override;
};

// A property set that a geometry is gathered into, identifier by identifier.
class EshPropertySet {
public:
    virtual int Reset() = 0;
    virtual int ReleaseTables() = 0;
    virtual int SetValue(unsigned long id, long value) = 0;
    virtual int SetTable(unsigned long id, EshPropVal* table) = 0;
    virtual int SetFlag(unsigned long id, bool value) = 0;
    virtual ~EshPropertySet() = default;
};

// The geometry of one shape as the path renderer consumes it: rectangle, owned
// tables, adjust values, limo point, path kind and the geometry flags.
class EshGeometryProperties : public EshPropertySet {
public:
    EshGeometryProperties() { Reset(); }
    EshGeometryProperties(const EshGeometryProperties&) = delete;
    EshGeometryProperties& operator=(const EshGeometryProperties&) = delete;
    ~EshGeometryProperties() override { ReleaseTables(); }

    int Reset() override;
    int ReleaseTables() override;
    int SetValue(unsigned long id, long value) override;
    int SetTable(unsigned long id, EshPropVal* table) override;
    int SetFlag(unsigned long id, bool value) override;

    EshPathParamTable* GetVertices() const { return m_vertices; }
    EshTablePropVal<EshFormula>* GetGuides() const { return m_guides; }
    EshTablePropVal<EshComputedRect>* GetInscribe() const { return m_inscribe; }
    EshTablePropVal<EshComputedPoint>* GetConnectionSites() const { return m_connectionSites; }
    EshTablePropVal<float>* GetConnectionSitesDir() const { return m_connectionSitesDir; }
    EshTablePropVal<EshHandle>* GetAdjustHandles() const { return m_adjustHandles; }
    bool HasInscribe() const { return m_inscribe != nullptr; }
    // The segments; built from the path kind when only vertices are present
    // (CsException 7007 for a complex path).
    EshTablePropVal<EshPathCommand>* GetSegments();

    const uint16_t tag = 5;
    int32_t geoLeft = 0, geoTop = 0, geoRight = 21600, geoBottom = 21600;
    int32_t adjustValues[10] = {};
    int32_t xLimo = 0, yLimo = 0;
    int32_t shapePath = 1;
    uint8_t fShadowOK = 1, f3DOK = 1, fLineOK = 1, fGtextOK = 0, fFillShadeShapeOK = 0, fFillOK = 1;
    uint8_t unnamedFlag = 0;

private:
    template <class T>
    int Keep(T*& slot, EshPropVal* table);

    EshPathParamTable* m_vertices = nullptr;
    EshTablePropVal<EshPathCommand>* m_segments = nullptr;
    EshTablePropVal<EshComputedPoint>* m_connectionSites = nullptr;
    EshTablePropVal<float>* m_connectionSitesDir = nullptr;
    EshTablePropVal<EshHandle>* m_adjustHandles = nullptr;
    EshTablePropVal<EshFormula>* m_guides = nullptr;
    EshTablePropVal<EshComputedRect>* m_inscribe = nullptr;
};
