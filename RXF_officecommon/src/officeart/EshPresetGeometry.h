// The built-in geometry of the preset shape types: the outline a shape that names
// only its shape type is drawn with, and the type's fill, line and join defaults,
// read from packed tables (EshPresetGeometryTables.inc, generated from data/officeart/).
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshPropVal.h"

class EshGeometryProperties;

// Fills the geometry's vertex, segment, guide and text-rectangle tables, its adjust
// values and stretch limits for the type. False, with the geometry unchanged, for a
// type without built-in geometry (above 202, no entry, or an entry whose outline the
// tables do not hold yet).
bool BuildPresetGeometry(uint32_t shapeType, EshGeometryProperties& geometry);

// The type's flags; the fallback for a type without an entry.
bool IsFilledByDefault(uint32_t shapeType, bool fallback);
bool IsStrokedByDefault(uint32_t shapeType, bool fallback);
int32_t TypeLineJoinStyle(uint32_t shapeType, int32_t fallback);

// One packed segment byte as a path command, and one packed formula operand byte.
EshPathCommand PresetSegmentCommand(uint8_t packed);
EshFormula::Operand PresetFormulaOperand(uint8_t packed);
