// Roots, content objects and shapes: child headers of a root, fill and line
// defaults by shape type, and colour references resolved with a bounded depth.
#include "RXF_officecommon/src/officeart/EshDrawing.h"

#include "RXF_officecommon/src/officeart/EshLimits.h"
#include "RXF_officecommon/src/officeart/EshPresetGeometry.h"
#include "RXF_officecommon/src/officeart/EshVisitor.h"
#include "base/core/ChAutoPtr.h"
#include "base/core/CsException.h"

namespace {

constexpr uint32_t kMaxReferenceDepth = EshLimits::MaxColorReferenceDepth;

void ApplyModificationOf(CsColour& out, const EshColor& reference) {
    ApplyColorModification(out, reference.GetModificationType(), reference.GetParameter());
}

}  // namespace

// --- root --------------------------------------------------------------------------

void EshRoot::SetChildCount(uint32_t n) {
    while (m_children.GetCount() > n) {
        delete m_children.Last();
        m_children.RemoveAt(m_children.GetCount() - 1);
    }
    while (m_children.GetCount() < n) AddChildHeader(EshHeader());
}

void EshRoot::AddChild(const EshObject& object) {
    if (const auto* record = dynamic_cast<const EshRecord*>(&object)) AddChildHeader(record->GetHeader());
    else AddChildHeader(EshHeader(0, 0, object.GetKind(), 0, 0));
}

void EshRoot::AddChildHeader(const EshHeader& header) {
    ChAutoPtr<EshHeader> copy(new EshHeader(header));
    m_children.AppendOwned(copy);
}

uint32_t EshRoot::AddChild(uint16_t type, uint8_t version) {
    AddChildHeader(EshHeader(version, 0, type, 0, 0));
    return m_children.GetCount();
}

void EshRoot::SetChildType(uint32_t i, uint16_t type) {
    if (i >= m_children.GetCount()) SetChildCount(i + 1);
    m_children.At(i)->type = type;
}

void EshRoot::SetChildVersion(uint32_t i, uint8_t version) {
    if (i >= m_children.GetCount()) SetChildCount(i + 1);
    m_children.At(i)->version = version;
}

bool EshPatriarch::Accept(EshVisitor& visitor) { return visitObject<EshPatriarch>(*this, visitor); }

// --- group -------------------------------------------------------------------------

EshGroup::EshGroup()
    : EshContentBase(EshObjectKind::Group), m_properties(&m_records), m_locks(&m_records), m_diagram(&m_records) {}

bool EshGroup::Accept(EshVisitor& visitor) { return visitObject<EshGroup>(*this, visitor); }

void EshGroup::CreateChildRect() {
    EshSpgr* rect = new EshSpgr();
    delete m_childRect;
    m_childRect = rect;
    m_properties.SetChildRectRecord(rect);
}

// --- shapes ------------------------------------------------------------------------

EshShapeBase::EshShapeBase(uint16_t kind)
    : EshContentBase(kind),
      m_textBox(&m_records),
      m_fill(&m_records),
      m_stroke(&m_records),
      m_shadow(&m_records),
      m_extrusion(&m_records),
      m_callout(&m_records) {}

void EshShapeBase::ResolveShapeColor(CsColour& out, const EshColor& colour, EshColorSources& sources,
                                     const EshFill* fillGroup) const {
    ResolveAt(out, colour, sources, fillGroup, 0);
}

void EshShapeBase::ResolveAt(CsColour& out, const EshColor& colour, EshColorSources& sources,
                             const EshFill* fillGroup, uint32_t depth) const {
    if (colour.GetKind() != EshColor::ShapeColorRef) {
        ResolveColor(out, colour, sources);
        return;
    }
    if (depth >= kMaxReferenceDepth) throw CsException(CsError::NotSupported);
    const EshFill& fill = fillGroup ? *fillGroup : m_fill;
    // Each referenced colour is copied at once: the tables hand out one scratch colour.
    EshColor target;
    const EshFill* passOn = fillGroup;
    auto fillColour = [&] {
        if (fill.HasFillColor()) target = fill.GetFillColor();
        else EshFill::DefaultFillColor(target);
    };
    auto lineColour = [&] {
        if (m_stroke.HasLineColor()) target = m_stroke.GetLineColor();
        else EshStroke::DefaultLineColor(target);
    };
    switch (colour.GetIndexByte()) {
        case 0xF0:
            fillColour();
            break;
        case 0xF1:
            if ((m_stroke.HasFLine() ? m_stroke.GetFLine() : EshStroke::DefaultFLine()) != 0) {
                lineColour();
                passOn = nullptr;
            } else {
                fillColour();
            }
            break;
        case 0xF2:
            lineColour();
            break;
        case 0xF3:
            if (m_shadow.HasShadowColor()) target = m_shadow.GetShadowColor();
            else EshShadow::DefaultShadowColor(target);
            break;
        case 0xF5:
            if (fill.HasFillBackColor()) target = fill.GetFillBackColor();
            else EshFill::DefaultReferencedFillBackColor(target);
            break;
        case 0xF6:
            if (m_stroke.HasLineBackColor()) target = m_stroke.GetLineBackColor();
            else EshStroke::DefaultLineBackColor(target);
            break;
        case 0xF7:
            if ((fill.HasFFilled() ? fill.GetFFilled() : EshFill::DefaultFFilled()) != 0) fillColour();
            else lineColour();
            break;
        default:
            throw CsException(CsError::NotSupported);
    }
    ResolveAt(out, target, sources, passOn, depth + 1);
    ApplyModificationOf(out, colour);
}

EshShape::EshShape()
    : EshShapeBase(EshObjectKind::Shape),
      m_properties(&m_records),
      m_locks(&m_records),
      m_imageData(&m_records),
      m_textPath(&m_records),
      m_path(&m_records),
      m_skew(&m_records) {}

bool EshShape::Accept(EshVisitor& visitor) { return visitObject<EshShape>(*this, visitor); }

bool EshShape::TypeFilledByDefault(uint16_t t) { return IsFilledByDefault(t, true); }

bool EshShape::TypeStrokedByDefault(uint16_t t) { return IsStrokedByDefault(t, true); }

bool EshShape::IsFilled() const {
    if (GetFill().HasFFilled()) return GetFill().GetFFilled() != 0;
    if (IsPlaceholder()) return false;
    return TypeFilledByDefault(GetShapeType());
}

bool EshShape::IsStroked() const {
    if (GetStroke().HasFLine()) return GetStroke().GetFLine() != 0;
    if (IsPlaceholder()) return false;
    return TypeStrokedByDefault(GetShapeType());
}

// --- background and defaults -------------------------------------------------------

EshBackground::EshBackground()
    : EshContentBase(EshObjectKind::Background), m_properties(&m_records), m_fill(&m_records) {}

bool EshBackground::Accept(EshVisitor& visitor) { return visitObject<EshBackground>(*this, visitor); }

void EshBackground::ResolveColor(CsColour& out, const EshColor& colour, EshColorSources& sources) const {
    ResolveAt(out, colour, sources, 0);
}

void EshBackground::ResolveAt(CsColour& out, const EshColor& colour, EshColorSources& sources,
                              uint32_t depth) const {
    if (colour.GetKind() != EshColor::ShapeColorRef) {
        EshContentBase::ResolveColor(out, colour, sources);
        return;
    }
    if (depth >= kMaxReferenceDepth) throw CsException(CsError::NotSupported);
    EshColor target;
    switch (colour.GetIndexByte()) {
        case 0xF7:
            if ((m_fill.HasFFilled() ? m_fill.GetFFilled() : EshFill::DefaultFFilled()) == 0)
                throw CsException(CsError::NotSupported);
            [[fallthrough]];
        case 0xF0:
            if (m_fill.HasFillColor()) target = m_fill.GetFillColor();
            else EshFill::DefaultFillColor(target);
            break;
        case 0xF5:
            if (!m_fill.HasFillBackColor()) throw CsException(CsError::NotSupported);
            target = m_fill.GetFillBackColor();
            break;
        default:
            throw CsException(CsError::NotSupported);
    }
    ResolveAt(out, target, sources, depth + 1);
    ApplyModificationOf(out, colour);
}

EshShapeDefaults::EshShapeDefaults()
    : EshShapeBase(EshObjectKind::ShapeDefaults), m_properties(&m_records), m_imageData(&m_records) {}

bool EshShapeDefaults::Accept(EshVisitor& visitor) { return visitObject<EshShapeDefaults>(*this, visitor); }
