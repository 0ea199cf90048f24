// Record types of the OfficeArt range (0xF000-0xF122) and the kinds of the
// drawing objects that are not records; every EshObject carries one of them.
#pragma once

#include <cstdint>

namespace EshRecordType {
constexpr uint16_t DggContainer = 0xF000;
constexpr uint16_t BStoreContainer = 0xF001;
constexpr uint16_t DgContainer = 0xF002;
constexpr uint16_t SpgrContainer = 0xF003;
constexpr uint16_t SpContainer = 0xF004;
constexpr uint16_t SolverContainer = 0xF005;
constexpr uint16_t Dgg = 0xF006;
constexpr uint16_t BSE = 0xF007;
constexpr uint16_t Dg = 0xF008;
constexpr uint16_t Spgr = 0xF009;
constexpr uint16_t Sp = 0xF00A;
constexpr uint16_t Opt = 0xF00B;
constexpr uint16_t ClientTextbox = 0xF00D;
constexpr uint16_t ChildAnchor = 0xF00F;
constexpr uint16_t ClientAnchor = 0xF010;
constexpr uint16_t ClientData = 0xF011;
constexpr uint16_t ConnectorRule = 0xF012;
constexpr uint16_t AlignRule = 0xF013;
constexpr uint16_t ArcRule = 0xF014;
constexpr uint16_t ClientRule = 0xF015;
constexpr uint16_t CalloutRule = 0xF017;
constexpr uint16_t BlipEmf = 0xF01A;
constexpr uint16_t BlipWmf = 0xF01B;
constexpr uint16_t BlipPict = 0xF01C;
constexpr uint16_t BlipJpeg = 0xF01D;
constexpr uint16_t BlipPng = 0xF01E;
constexpr uint16_t BlipDib = 0xF01F;
constexpr uint16_t RegroupItems = 0xF118;
constexpr uint16_t Selection = 0xF119;
constexpr uint16_t ColorMRU = 0xF11A;
constexpr uint16_t DeletedPspl = 0xF11D;
constexpr uint16_t SplitMenuColors = 0xF11E;
constexpr uint16_t QuickTimeData = 0xF121;
constexpr uint16_t TertiaryOpt = 0xF122;
}  // namespace EshRecordType

namespace EshObjectKind {
constexpr uint16_t Root = 1;
constexpr uint16_t ShapeDefaults = 4;
constexpr uint16_t Patriarch = 5;
constexpr uint16_t Group = 6;
constexpr uint16_t Shape = 7;
constexpr uint16_t Background = 12;
constexpr uint16_t BackgroundProperties = 13;
constexpr uint16_t TextPath = 14;
constexpr uint16_t TextBox = 15;
constexpr uint16_t Stroke = 16;
constexpr uint16_t Skew = 17;
constexpr uint16_t ShapeProperties = 18;
constexpr uint16_t ShapeImageData = 19;
constexpr uint16_t Fill = 20;
constexpr uint16_t Shadow = 21;
constexpr uint16_t Callout = 22;
constexpr uint16_t ShapeLocks = 23;
constexpr uint16_t Extrusion = 24;
constexpr uint16_t Path = 25;
constexpr uint16_t GroupProperties = 26;
constexpr uint16_t GroupLocks = 27;
constexpr uint16_t Diagram = 28;
}  // namespace EshObjectKind

// Version 15 marks a container; every other version an atom.
constexpr uint8_t EshContainerVersion = 15;

// True for 0xF000 to 0xF122 inclusive.
constexpr bool IsEsherRecordType(uint16_t t) {
    return static_cast<uint16_t>(t + 0x1000) < 0x123;
}

// The client records whose classes each format supplies.
constexpr bool IsClientRecordType(uint16_t t) {
    return t == EshRecordType::ClientTextbox || t == EshRecordType::ClientAnchor ||
           t == EshRecordType::ClientData || t == EshRecordType::ClientRule;
}
