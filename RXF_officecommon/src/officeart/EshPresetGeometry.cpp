// Unpacks one preset type's entry into a geometry property set: vertex values and
// formula references, segment bytes into path commands, packed formula words into
// operands by kind, the text rectangle, adjust defaults and stretch limits.
#include "RXF_officecommon/src/officeart/EshPresetGeometry.h"

#include "RXF_officecommon/src/officeart/EshPropVal.h"
#include "RXF_officecommon/src/officeart/EshPropertyGroups.h"
#include "base/core/ChAutoPtr.h"

namespace {

#include "RXF_officecommon/src/officeart/EshPresetGeometryTables.inc"

// Path command types as the path renderer numbers them.
enum : uint32_t {
    kLineTo = 0,
    kCurveTo = 1,
    kMoveTo = 2,
    kClose = 3,
    kEnd = 4,
    kAngleEllipse = 7,
    kArcTo = 8,
    kArc = 9,
    kClockwiseArcTo = 10,
    kClockwiseArc = 11,
    kQuadrantX = 12,
    kQuadrantY = 13,
    kNoFill = 15,
    kNoLine = 16,
    kFirstShade = 29,
};

// One entry's fields, decoded from its 16 little-endian bytes.
struct Entry {
    uint16_t firstAdjust, firstFormula, firstVertex, firstSegment;
    uint8_t formulaCount, vertexCount, segmentCount, type, flags, adjustCount, textRect;
};

const uint8_t* EntryBytes(uint32_t shapeType) {
    if (shapeType >= sizeof kPresetTypeIndex) return nullptr;
    const uint8_t n = kPresetTypeIndex[shapeType];
    if (n >= kPresetEntryCount) return nullptr;
    return kPresetEntries[n];
}

Entry Decode(const uint8_t* b) {
    auto u16 = [b](int at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); };
    return Entry{u16(0), u16(2), u16(4), u16(6), b[8], b[9], b[10], b[11], b[12], static_cast<uint8_t>(b[13] & 0x0F), b[14]};
}

EshComputedValue ComputedValue(int16_t v) {
    EshComputedValue c;
    if (v < 0) {
        c.isGuide = 1;
        c.value = ~static_cast<int32_t>(v);
    } else {
        c.value = v;
    }
    return c;
}

}  // namespace

EshPathCommand PresetSegmentCommand(uint8_t a) {
    if (a >= 0xC0) return EshPathCommand(kLineTo, a & 0x3F);
    if (a >= 0x10) {
        static const uint32_t kByHighNibble[12] = {0,     kCurveTo, kQuadrantX,      kQuadrantY,    kAngleEllipse, kArc,
                                                   kArcTo, kClockwiseArcTo, kClockwiseArc, kMoveTo, kNoFill, kNoLine};
        return EshPathCommand(kByHighNibble[a >> 4], a & 0x0F);
    }
    if (a == 0) return EshPathCommand(kMoveTo, 1);
    if (a == 1) return EshPathCommand(kNoFill, 1);
    if (a == 2) return EshPathCommand(kNoLine, 1);
    if (a == 3) return EshPathCommand(kEnd, 1);
    if (a == 4) return EshPathCommand(kClose, 1);
    if (a <= 9) return EshPathCommand(kFirstShade + (a - 5), 1);
    return EshPathCommand(kLineTo, 1);
}

EshFormula::Operand PresetFormulaOperand(uint8_t byte) {
    EshFormula::Operand op;
    if (byte == 200 || byte == 201) {
        op.kind = EshFormula::Special;
        op.value = byte == 200 ? 0x0142 : 0x0143;
    } else if (byte == 255) {
        op.kind = EshFormula::Literal;
        op.value = 0;
    } else if (byte >= 110) {
        op.kind = EshFormula::Guide;
        op.value = static_cast<uint16_t>(byte - 110);
    } else if (byte >= 100) {
        op.kind = EshFormula::AdjustValue;
        op.value = static_cast<uint16_t>(byte - 100);
    } else {
        op.kind = EshFormula::Literal;
        op.value = static_cast<uint16_t>(kPresetFormulaConstants[byte]);
    }
    return op;
}

bool BuildPresetGeometry(uint32_t shapeType, EshGeometryProperties& geometry) {
    const uint8_t* bytes = EntryBytes(shapeType);
    if (!bytes) return false;
    const Entry e = Decode(bytes);
    if (e.vertexCount == 0 || e.segmentCount == 0) return false;

    ChAutoPtr<EshPathParamTable> vertices(new EshPathParamTable());
    for (uint32_t i = 0; i < e.vertexCount; ++i) vertices->Append(ComputedValue(kPresetVertexValues[e.firstVertex + i]));
    ChAutoPtr<EshTablePropVal<EshPathCommand>> segments(new EshTablePropVal<EshPathCommand>());
    for (uint32_t i = 0; i < e.segmentCount; ++i) segments->Append(PresetSegmentCommand(kPresetSegmentBytes[e.firstSegment + i]));
    ChAutoPtr<EshTablePropVal<EshFormula>> guides(new EshTablePropVal<EshFormula>());
    for (uint32_t i = 0; i < e.formulaCount; ++i) {
        const uint32_t w = kPresetFormulas[e.firstFormula + i];
        EshFormula f;
        f.operation = w & 0xFF;
        for (int k = 0; k < 3; ++k) f.operands[k] = PresetFormulaOperand(static_cast<uint8_t>(w >> (8 * (k + 1))));
        guides->Append(f);
    }
    ChAutoPtr<EshTablePropVal<EshComputedRect>> inscribe;
    if (e.textRect != 255) {
        inscribe.Reset(new EshTablePropVal<EshComputedRect>());
        EshComputedRect r;
        for (uint32_t k = 0; k < 4; ++k) r[k] = ComputedValue(kPresetTextRects[e.textRect * 4u + k]);
        inscribe->Append(r);
    }

    geometry.SetTable(0x0145, vertices.Release());
    geometry.SetTable(0x0146, segments.Release());
    geometry.SetTable(0x0156, guides.Release());
    if (inscribe.Get()) geometry.SetTable(0x0157, inscribe.Release());
    for (uint32_t i = 0; i < e.adjustCount && i < 10; ++i) {
        const int16_t stored = kPresetAdjustDefaults[e.firstAdjust + i];
        int32_t value = stored;
        if (stored == 30000) value = -11796480;  // -180 degrees
        else if (stored == 30001) value = 11796480;
        geometry.SetValue(0x0147 + i, value);
    }
    if (e.flags & 0x01) {
        geometry.SetValue(0x0153, 10800);
        geometry.SetValue(0x0154, 10800);
    }
    return true;
}

bool IsFilledByDefault(uint32_t shapeType, bool fallback) {
    const uint8_t* bytes = EntryBytes(shapeType);
    return bytes ? (bytes[12] & 0x04) != 0 : fallback;
}

bool IsStrokedByDefault(uint32_t shapeType, bool fallback) {
    const uint8_t* bytes = EntryBytes(shapeType);
    return bytes ? (bytes[12] & 0x08) != 0 : fallback;
}

int32_t TypeLineJoinStyle(uint32_t shapeType, int32_t fallback) {
    const uint8_t* bytes = EntryBytes(shapeType);
    return bytes ? bytes[12] >> 4 : fallback;
}
