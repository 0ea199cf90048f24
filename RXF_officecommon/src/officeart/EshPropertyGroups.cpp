// The property groups' operations beyond single properties: clearing a fill or
// stroke, lock tests, transforms, adjust values, table flags, the group's child
// rectangle, and the geometry property set with its built segment tables.
#include "RXF_officecommon/src/officeart/EshPropertyGroups.h"

#include <cmath>

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "base/core/ChAutoPtr.h"
#include "base/core/CsException.h"

void EshContentRecordSet::CopyFrom(const EshContentRecordSet& other) {
    if (&other == this) return;
    primary = other.primary;
    tertiary = other.tertiary;
    shape = other.shape;
    for (int i = 0; i < 4; ++i) anchor[i] = other.anchor[i];
}

int32_t FloatToFixed(float f) {
    const float scaled = std::trunc(f * 65536.0f);
    if (!(scaled == scaled)) return 0;
    if (scaled >= 2147483647.0f) return 0x7FFFFFFF;
    if (scaled <= -2147483648.0f) return static_cast<int32_t>(0x80000000u);
    return static_cast<int32_t>(scaled);
}

void EshFill::Clear() {
    EshOpt& t = Table(false);
    for (unsigned long id = 0x0180; id <= 0x019C; ++id) t.RemoveProperty(id);
    for (unsigned long id : {0x01B9ul, 0x01BAul, 0x01BBul, 0x01BDul, 0x01BEul, 0x01BFul, 0x0403ul}) t.RemoveProperty(id);
}

void EshStroke::Clear() {
    EshOpt& t = Table(false);
    for (unsigned long id = 0x01C0; id <= 0x01D7; ++id) t.RemoveProperty(id);
    for (unsigned long id : {0x01F7ul, 0x01F8ul, 0x01FCul, 0x01FEul, 0x0402ul}) t.RemoveProperty(id);
}

bool EshContentLocks::HasAnyLock() const {
    for (unsigned long id : {0x0077ul, 0x0078ul, 0x0079ul, 0x007Aul, 0x007Ful, 0x040Cul})
        if (HasValue(false, id)) return true;
    return false;
}

bool EshShapeLocks::HasAnyLock() const {
    if (EshContentLocks::HasAnyLock()) return true;
    for (unsigned long id : {0x033Cul, 0x007Eul, 0x007Cul, 0x007Bul, 0x007Dul})
        if (HasValue(false, id)) return true;
    return false;
}

EshTransform EshContentProperties::GetTransform() const {
    const EshContentRecordSet& c = *GetContent();
    EshTransform t;
    t.left = c.anchor[0];
    t.top = c.anchor[1];
    t.right = c.anchor[2];
    t.bottom = c.anchor[3];
    t.flipH = c.shape.fFlipH;
    t.flipV = c.shape.fFlipV;
    if (HasRotation()) {
        double r = FixedToFloat(GetRotation());
        while (std::fabs(r) > 360.0) r += r < 0 ? 360.0 : -360.0;
        if (r < 0) r += 360.0;
        t.rotation = r;
    }
    return t;
}

void EshContentProperties::SetTransform(const EshTransform& t) {
    EshContentRecordSet& c = *GetContent();
    c.anchor[0] = t.left;
    c.anchor[1] = t.top;
    c.anchor[2] = t.right;
    c.anchor[3] = t.bottom;
    c.shape.fFlipH = t.flipH;
    c.shape.fFlipV = t.flipV;
    SetRotation(FloatToFixed(static_cast<float>(t.rotation)));
}

void EshShapeProperties::ClearBlackWhiteAndBorders() {
    for (unsigned long id : {0x0304ul, 0x0305ul, 0x0306ul, 0x039Bul, 0x039Cul, 0x039Dul, 0x039Eul})
        RemoveValue(false, id);
}

void EshShapeDefaultsPropertiesImpl::ClearBlackWhiteAndBorders() {
    for (unsigned long id : {0x0304ul, 0x0305ul, 0x0306ul, 0x039Bul, 0x039Cul, 0x039Dul, 0x039Eul})
        RemoveValue(false, id);
}

EshTableFlags EshGroupProperties::GetTableProperties() const {
    const uint32_t w = GetWord(true, 0x039F);
    EshTableFlags f;
    f.isTable = w & 0xFF;
    f.isTablePlaceholder = (w >> 8) & 0xFF;
    f.isTableRTL = (w >> 16) & 0xFF;
    return f;
}

CsRect<int32_t> EshGroupProperties::GetChildRect() const {
    if (!m_childRect) return CsRect<int32_t>(0, 0, 0, 0);
    const CsRect<long>& r = m_childRect->rect;
    return CsRect<int32_t>(static_cast<int32_t>(r.left()), static_cast<int32_t>(r.top()), static_cast<int32_t>(r.right()),
                           static_cast<int32_t>(r.bottom()));
}

void EshGroupProperties::SetChildRect(const CsRect<int32_t>& rect) {
    if (!m_childRect) throw CsException(CsError::MissingObject);
    m_childRect->rect.Set(rect.left(), rect.top(), rect.right(), rect.bottom());
}

// --- geometry property set ---------------------------------------------------------

int EshGeometryProperties::Reset() {
    ReleaseTables();
    geoLeft = geoTop = 0;
    geoRight = geoBottom = 21600;
    for (int32_t& a : adjustValues) a = 0;
    xLimo = yLimo = static_cast<int32_t>(0x80000000u);
    shapePath = 1;
    fShadowOK = f3DOK = fLineOK = fFillOK = 1;
    fGtextOK = fFillShadeShapeOK = 0;
    unnamedFlag = 0;
    return 1;
}

int EshGeometryProperties::ReleaseTables() {
    delete m_vertices;
    delete m_segments;
    delete m_connectionSites;
    delete m_connectionSitesDir;
    delete m_adjustHandles;
    delete m_guides;
    delete m_inscribe;
    m_vertices = nullptr;
    m_segments = nullptr;
    m_connectionSites = nullptr;
    m_connectionSitesDir = nullptr;
    m_adjustHandles = nullptr;
    m_guides = nullptr;
    m_inscribe = nullptr;
    return 0;
}

int EshGeometryProperties::SetValue(unsigned long id, long value) {
    const int32_t v = static_cast<int32_t>(value);
    switch (id) {
        case 0x0140: geoLeft = v; return 1;
        case 0x0141: geoTop = v; return 1;
        case 0x0142: geoRight = v; return 1;
        case 0x0143: geoBottom = v; return 1;
        case 0x0144: shapePath = v; return 1;
        case 0x0153: xLimo = v; return 1;
        case 0x0154: yLimo = v; return 1;
        default:
            if (id >= 0x0147 && id <= 0x0150) {
                adjustValues[id - 0x0147] = v;
                return 1;
            }
            return 0;
    }
}

int EshGeometryProperties::SetFlag(unsigned long id, bool value) {
    const uint8_t b = value ? 1 : 0;
    switch (id) {
        case 0x017A: fShadowOK = b; return 1;
        case 0x017B: f3DOK = b; return 1;
        case 0x017C: fLineOK = b; return 1;
        case 0x017D: fGtextOK = b; return 1;
        case 0x017E: fFillShadeShapeOK = b; return 1;
        case 0x017F: fFillOK = b; return 1;
        default: return 0;
    }
}

// The set owns every table it is given; one of the wrong class or for an
// identifier it does not keep is deleted at once.
template <class T>
int EshGeometryProperties::Keep(T*& slot, EshPropVal* table) {
    T* typed = dynamic_cast<T*>(table);
    if (table && !typed) {
        delete table;
        return 0;
    }
    if (slot != typed) delete slot;
    slot = typed;
    return 1;
}

int EshGeometryProperties::SetTable(unsigned long id, EshPropVal* table) {
    switch (id) {
        case 0x0145: return Keep(m_vertices, table);
        case 0x0146: return Keep(m_segments, table);
        case 0x0151: return Keep(m_connectionSites, table);
        case 0x0152: return Keep(m_connectionSitesDir, table);
        case 0x0155: return Keep(m_adjustHandles, table);
        case 0x0156: return Keep(m_guides, table);
        case 0x0157: return Keep(m_inscribe, table);
        default:
            delete table;
            return 0;
    }
}

EshTablePropVal<EshPathCommand>* EshGeometryProperties::GetSegments() {
    if (m_segments || !m_vertices) return m_segments;
    if (shapePath < 0 || shapePath > 3) throw CsException(EshError::MalformedGeometry);
    const int64_t n = m_vertices->GetCount();
    const bool curves = shapePath >= 2;
    const bool closed = shapePath == 1 || shapePath == 3;
    // Fewer than two coordinates leave no segment after the move.
    int64_t repeats = (n - 2) / (curves ? 6 : 2);
    if (repeats < 0) repeats = 0;
    if (repeats > 0xFFFF) repeats = 0xFFFF;
    ChAutoPtr<EshTablePropVal<EshPathCommand>> built(new EshTablePropVal<EshPathCommand>());
    built->Append(EshPathCommand(EshPathCommand::MoveTo, 1));
    built->Append(EshPathCommand(curves ? EshPathCommand::CurveTo : EshPathCommand::LineTo,
                                 static_cast<uint16_t>(repeats)));
    if (closed) built->Append(EshPathCommand(EshPathCommand::Close, 1));
    built->Append(EshPathCommand(EshPathCommand::End, 1));
    m_segments = built.Release();
    return m_segments;
}
