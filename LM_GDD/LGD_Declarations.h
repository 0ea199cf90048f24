// The device layer's types that the OfficeArt renderer and picture caches name
// before the layer itself is built: one device layer serves both drawing paths.
#pragma once

#include "LM_GDD/LGD_RasterBitmap.h"

namespace VRN {
namespace LM_GDD {

class LGD_IDeviceDriver;       // the drawing operations of a device
class LGD_DeviceContext;       // pen, brush, transforms, path and positions of one drawing
class LGD_Object;              // base of the objects a device context selects
class LGD_Brush;
class LGD_Pen;
class LGD_Path;
class LGD_CharacterRun;        // a run of text with one character format
class LGD_ParagraphRun;        // a run of text with one paragraph format
class LGD_PictureAdjustments;  // brightness and contrast applied when a bitmap is drawn
class iPhoneBitmap;            // the bitmap built from stored picture bytes

}  // namespace LM_GDD
}  // namespace VRN
