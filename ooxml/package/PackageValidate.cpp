// The required-item check: the last item not seen fails the element.
#include "ooxml/package/PackageValidate.h"

#include "base/core/CsException.h"

namespace VRN::OfficeOpenXML {

void ValidateObject::Validate() {
    for (size_t i = seen.size(); i > 0; --i)
        if (!seen[i - 1]) throw CsException(CsError::MissingObject);
}

}  // namespace VRN::OfficeOpenXML
