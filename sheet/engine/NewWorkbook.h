// The default contents every workbook starts from: palette, fonts, built-in
// number formats, built-in cell formats, named styles and the first sheet.
#pragma once

namespace VRN::TL_Engine {

class CWorkbook;
class IWorkbookStrings;
class BuiltInFunctionRegistry;

// A new workbook with the default contents; the caller owns it.
CWorkbook* CreateWorkbook(IWorkbookStrings* strings, BuiltInFunctionRegistry* registry);

}  // namespace VRN::TL_Engine
