// The class each complex property receives when it is read or built.
#include "RXF_officecommon/src/officeart/EshPropVal.h"

EshPropVal* CreatePropVal(uint32_t id) {
    switch (id) {
        case 0x00C1:  // gtextRTF
            return new EshAsciiPropVal();
        case 0x0145:  // pVertices
            return new EshPathParamTable();
        case 0x0146:  // pSegmentInfo
            return new EshTablePropVal<EshPathCommand>();
        case 0x0151:  // pConnectionSites
        case 0x0383:  // pWrapPolygonVertices
            return new EshTablePropVal<EshComputedPoint>();
        case 0x0152:  // pConnectionSitesDir
            return new EshTablePropVal<float>();
        case 0x0155:  // pAdjustHandles
            return new EshTablePropVal<EshHandle>();
        case 0x0156:  // pGuides
            return new EshTablePropVal<EshFormula>();
        case 0x0157:  // pInscribe
            return new EshTablePropVal<EshComputedRect>();
        case 0x0197:  // fillShadeColors
            return new EshTablePropVal<EshGradientStop>();
        case 0x01CF:  // lineDashStyle
        case 0x03A0:  // tableRowProperties
            return new EshTablePropVal<long>();
        default:
            return new EshRawPropVal();
    }
}
