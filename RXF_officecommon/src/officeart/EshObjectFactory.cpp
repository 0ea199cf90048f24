// The classes the factory creates for object kinds and record types.
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"

#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshOpt.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"

EshObject* EshObjectFactory::Create(uint16_t t, uint8_t version) {
    if (static_cast<uint16_t>(t - 2) <= 26) {
        switch (t) {
            case EshObjectKind::ShapeDefaults:
                return new EshShapeDefaults();
            case EshObjectKind::Patriarch:
                return new EshPatriarch();
            case EshObjectKind::Group: {
                EshGroup* group = new EshGroup();
                group->CreateChildRect();
                return group;
            }
            case EshObjectKind::Shape:
                return new EshShape();
            case EshObjectKind::Background:
                return new EshBackground();
            default:
                return nullptr;
        }
    }
    if (version == EshContainerVersion) return new EshContainer(t);
    switch (t) {
        case EshRecordType::Dgg: return new EshDgg();
        case EshRecordType::BSE: return new EshBSE();
        case EshRecordType::Dg: return new EshDg();
        case EshRecordType::Opt:
        case EshRecordType::TertiaryOpt: return new EshOpt(t);
        case EshRecordType::ConnectorRule: return new EshConnectorRule();
        case EshRecordType::AlignRule: return new EshAlignRule();
        case EshRecordType::ArcRule: return new EshArcRule();
        case EshRecordType::CalloutRule: return new EshCalloutRule();
        case EshRecordType::BlipEmf:
        case EshRecordType::BlipWmf:
        case EshRecordType::BlipPict: return new EshMetafileBlip(t);
        case EshRecordType::BlipJpeg:
        case EshRecordType::BlipPng: return new EshBitmapBlip(t);
        case EshRecordType::BlipDib: return new EshDibBlip();
        case EshRecordType::Selection: return new EshSelection();
        case EshRecordType::ColorMRU: return new EshColorMRU();
        case EshRecordType::DeletedPspl: return new EshDeletedPspl();
        case EshRecordType::SplitMenuColors: return new EshSplitMenuColors();
        case EshRecordType::QuickTimeData: return new EshQuickTimeData();
        case 0xF00E:
        case 0xF120: return nullptr;
        default: break;
    }
    if (!m_generic) return nullptr;
    switch (t) {
        case EshRecordType::Spgr: return new EshSpgr();
        case EshRecordType::Sp: return new EshSp();
        case EshRecordType::ChildAnchor: return new EshChildAnchor();
        case EshRecordType::RegroupItems: return new EshRegroupItems();
        case 0xF00C:
        case 0xF016:
        case 0xF11F: return nullptr;
        default: return new EshRawAtom(t, version);
    }
}
