// Required items of a builder: one "seen" flag per required attribute or element,
// checked when the element ends. Builders take it as a second base class.
#pragma once

#include <cstddef>
#include <vector>

namespace VRN::OfficeOpenXML {

class ValidateObject {
public:
    explicit ValidateObject(unsigned count) : seen(count, false) {}

    // An index not below the count is ignored.
    virtual void MarkPresent(unsigned index) {
        if (index < seen.size()) seen[index] = true;
    }
    // `index` must be below the count.
    virtual bool IsPresent(unsigned index) { return seen[index]; }
    // Throws CsException 1003 when an item was not seen.
    virtual void Validate();

protected:
    ~ValidateObject() = default;

private:
    std::vector<bool> seen;
};

}  // namespace VRN::OfficeOpenXML
