// The objects of one drawing above the bare records: the root of a stream's
// records, the patriarch, and the content objects (group shapes, shapes, the
// background and the drawing group's shape defaults) that own a content record
// set with its property groups, answer fill and line questions and resolve the
// colours that refer to their own fill, line or shadow colours.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshColor.h"
#include "RXF_officecommon/src/officeart/EshObject.h"
#include "RXF_officecommon/src/officeart/EshPropertyGroups.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "base/core/ChVector.h"

// The headers of the top-level records of a stream or stream region.
class EshRoot : public EshObject {
public:
    EshRoot() : EshObject(EshObjectKind::Root), m_children(10) {}
    EshRoot(const EshRoot&) = delete;
    EshRoot& operator=(const EshRoot&) = delete;
    ~EshRoot() override { DeleteChildren(); }

    uint32_t GetChildCount() const override { return m_children.GetCount(); }
    uint16_t GetChildType(uint32_t i) const override { return m_children.At(i)->type; }
    uint8_t GetChildVersion(uint32_t i) const override { return m_children.At(i)->version; }
    bool IsAtom() const override { return false; }
    // Grows with zeroed headers or deletes the headers from n on.
    virtual void SetChildCount(uint32_t n);
    EshHeader* GetChildHeader(uint32_t i) { return m_children.At(i); }
    const EshHeader* GetChildHeader(uint32_t i) const { return m_children.At(i); }

    void DeleteChildren() { SetChildCount(0); }
    void AddChild(const EshObject& object);
    void AddChildHeader(const EshHeader& header);
    // Appends a header of the type and version; returns the new count.
    uint32_t AddChild(uint16_t type, uint8_t version);
    // Index i beyond the count first grows the list to i + 1 headers.
    void SetChildType(uint32_t i, uint16_t type);
    void SetChildVersion(uint32_t i, uint8_t version);

private:
    ChVector<EshHeader*> m_children;
};

class EshPatriarch : public EshObject {
public:
    EshPatriarch() : EshObject(EshObjectKind::Patriarch) {}
    bool Accept(EshVisitor& visitor) override;

    uint32_t shapeId = 0;
};

// A drawing object that owns a content record set.
class EshContentBase : public EshObject {
public:
    explicit EshContentBase(uint16_t kind) : EshObject(kind) {}
    EshContentBase(const EshContentBase&) = delete;
    EshContentBase& operator=(const EshContentBase&) = delete;

    // Both tables, the shape record and the anchor rectangle of other.
    virtual void CopyProperties(const EshContentBase& other) { m_records.CopyFrom(other.m_records); }
    // Colours that need no shape: RGB, scheme and system colours.
    virtual void ResolveColor(CsColour& out, const EshColor& colour, EshColorSources& sources) const {
        EshResolveColor(out, colour, sources);
    }

    EshContentRecordSet& GetRecords() { return m_records; }
    const EshContentRecordSet& GetRecords() const { return m_records; }

    // The file format's client records of this object, owned; each setter frees
    // the record held before.
    EshRecord* GetClientAnchor() const { return m_clientAnchor; }
    EshRecord* GetClientData() const { return m_clientData; }
    EshRecord* GetClientTextBox() const { return m_clientTextBox; }
    void SetClientAnchor(EshRecord* record) { Replace(m_clientAnchor, record); }
    void SetClientData(EshRecord* record) { Replace(m_clientData, record); }
    void SetClientTextBox(EshRecord* record) { Replace(m_clientTextBox, record); }

    ~EshContentBase() override {
        delete m_clientAnchor;
        delete m_clientData;
        delete m_clientTextBox;
    }

protected:
    EshContentRecordSet m_records;

private:
    static void Replace(EshRecord*& slot, EshRecord* record) {
        if (slot != record) delete slot;
        slot = record;
    }
    EshRecord* m_clientAnchor = nullptr;
    EshRecord* m_clientData = nullptr;
    EshRecord* m_clientTextBox = nullptr;
};

// The content-properties and content-locks groups of a group or shape.
class EshContent {
public:
    virtual ~EshContent() = default;
    virtual const EshContentProperties& GetProperties() const = 0;
    virtual EshContentProperties& GetProperties() = 0;
    virtual const EshContentLocks& GetLocks() const = 0;
    virtual EshContentLocks& GetLocks() = 0;
};

class EshGroup : public EshContentBase, public EshContent {
public:
    EshGroup();
    ~EshGroup() override { delete m_childRect; }
    bool Accept(EshVisitor& visitor) override;

    // A zeroed child rectangle record, handed to the group properties.
    void CreateChildRect();
    EshSpgr* GetChildRectRecord() const { return m_childRect; }

    const EshGroupProperties& GetProperties() const override { return m_properties; }
    EshGroupProperties& GetProperties() override { return m_properties; }
    const EshGroupLocks& GetLocks() const override { return m_locks; }
    EshGroupLocks& GetLocks() override { return m_locks; }
    EshDiagram& GetDiagram() { return m_diagram; }

private:
    EshSpgr* m_childRect = nullptr;
    EshGroupProperties m_properties;
    EshGroupLocks m_locks;
    EshDiagram m_diagram;
};

class EshShapeBase : public EshContentBase {
public:
    explicit EshShapeBase(uint16_t kind);

    virtual const EshShapeDefaultsProperties& GetDefaultsProperties() const = 0;
    virtual EshShapeDefaultsProperties& GetDefaultsProperties() = 0;
    virtual const EshShapeDefaultsImageData& GetImageData() const = 0;
    virtual EshShapeDefaultsImageData& GetImageData() = 0;
    // Resolves a colour that may refer to this shape's own colours; fillGroup,
    // when given, stands in for the shape's fill. A reference that cannot be
    // resolved, or that leads back to itself, throws 1010.
    virtual void ResolveShapeColor(CsColour& out, const EshColor& colour, EshColorSources& sources,
                                   const EshFill* fillGroup) const;

    EshTextBox& GetTextBox() { return m_textBox; }
    const EshFill& GetFill() const { return m_fill; }
    EshFill& GetFill() { return m_fill; }
    const EshStroke& GetStroke() const { return m_stroke; }
    EshStroke& GetStroke() { return m_stroke; }
    const EshShadow& GetShadow() const { return m_shadow; }
    EshShadow& GetShadow() { return m_shadow; }
    EshExtrusion& GetExtrusion() { return m_extrusion; }
    EshCallout& GetCallout() { return m_callout; }

private:
    void ResolveAt(CsColour& out, const EshColor& colour, EshColorSources& sources, const EshFill* fillGroup,
                   uint32_t depth) const;

    EshTextBox m_textBox;
    EshFill m_fill;
    EshStroke m_stroke;
    EshShadow m_shadow;
    EshExtrusion m_extrusion;
    EshCallout m_callout;
};

class EshShape : public EshShapeBase, public EshContent {
public:
    EshShape();
    bool Accept(EshVisitor& visitor) override;

    const EshShapeDefaultsProperties& GetDefaultsProperties() const override { return m_properties; }
    EshShapeDefaultsProperties& GetDefaultsProperties() override { return m_properties; }
    const EshShapeImageData& GetImageData() const override { return m_imageData; }
    EshShapeImageData& GetImageData() override { return m_imageData; }
    const EshShapeProperties& GetProperties() const override { return m_properties; }
    EshShapeProperties& GetProperties() override { return m_properties; }
    const EshShapeLocks& GetLocks() const override { return m_locks; }
    EshShapeLocks& GetLocks() override { return m_locks; }
    EshTextPath& GetTextPath() { return m_textPath; }
    EshPath& GetPath() { return m_path; }
    EshSkew& GetSkew() { return m_skew; }
    EshQuickTimeData& GetSecondaryRecord() { return m_secondaryRecord; }

    uint16_t GetShapeType() const { return static_cast<uint16_t>(m_properties.GetShapeType()); }
    bool IsFilled() const;
    bool IsStroked() const;
    bool IsShadowed() const { return GetShadow().HasFShadow() && GetShadow().GetFShadow() != 0; }
    bool IsCallout() const {
        const uint16_t t = GetShapeType();
        return (t >= 41 && t <= 52) || (t >= 178 && t <= 181);
    }
    bool IsHostControl() const { return GetShapeType() == 201; }
    bool IsPictureFrame() const { return GetShapeType() == 75; }
    bool IsLine() const { return GetShapeType() == 20; }
    bool IsTextBox() const { return GetShapeType() == 202; }
    bool IsTextEffect() const { return GetShapeType() >= 136 && GetShapeType() <= 175; }
    void SetPlaceholder(bool placeholder) { m_isPlaceholder = placeholder ? 1 : 0; }
    bool IsPlaceholder() const { return m_isPlaceholder != 0; }

    // Whether a shape type fills and strokes when its properties do not say.
    static bool TypeFilledByDefault(uint16_t type);
    static bool TypeStrokedByDefault(uint16_t type);

private:
    EshShapeProperties m_properties;
    EshShapeLocks m_locks;
    EshShapeImageData m_imageData;
    EshTextPath m_textPath;
    EshPath m_path;
    EshSkew m_skew;
    EshQuickTimeData m_secondaryRecord;
    uint8_t m_isPlaceholder = 0;
};

class EshBackground : public EshContentBase {
public:
    EshBackground();
    bool Accept(EshVisitor& visitor) override;
    // Adds the references to the background's own fill colours.
    void ResolveColor(CsColour& out, const EshColor& colour, EshColorSources& sources) const override;

    EshBackgroundPropertiesImpl& GetProperties() { return m_properties; }
    EshFill& GetFill() { return m_fill; }
    const EshFill& GetFill() const { return m_fill; }

private:
    void ResolveAt(CsColour& out, const EshColor& colour, EshColorSources& sources, uint32_t depth) const;

    EshBackgroundPropertiesImpl m_properties;
    EshFill m_fill;
};

// The drawing group's default shape properties.
class EshShapeDefaults : public EshShapeBase {
public:
    EshShapeDefaults();
    bool Accept(EshVisitor& visitor) override;

    const EshShapeDefaultsProperties& GetDefaultsProperties() const override { return m_properties; }
    EshShapeDefaultsProperties& GetDefaultsProperties() override { return m_properties; }
    const EshShapeDefaultsImageData& GetImageData() const override { return m_imageData; }
    EshShapeDefaultsImageData& GetImageData() override { return m_imageData; }

private:
    EshShapeDefaultsPropertiesImpl m_properties;
    EshShapeDefaultsImageData m_imageData;
};
