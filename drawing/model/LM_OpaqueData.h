// Data that a file filter keeps unparsed on a model object so that it can write it
// back unchanged; each filter derives its own kinds from LM_OpaqueData.
#pragma once

#include <memory>
#include <utility>

namespace VRN::LM_DOM {

class LM_OpaqueData {
public:
    virtual ~LM_OpaqueData() = default;
};

// Base of the model objects that can carry opaque data. The data stays with the
// object the filter read it into: a copy of the object starts without it, and
// assigning another object's values leaves the target's own data in place.
class LM_OpaqueDataHolder {
public:
    LM_OpaqueDataHolder() = default;
    LM_OpaqueDataHolder(const LM_OpaqueDataHolder&) {}
    LM_OpaqueDataHolder& operator=(const LM_OpaqueDataHolder&) { return *this; }

    const std::shared_ptr<LM_OpaqueData>& GetOpaqueData() const { return m_opaqueData; }
    void SetOpaqueData(std::shared_ptr<LM_OpaqueData> data) { m_opaqueData = std::move(data); }

protected:
    // Only ever a base; never deleted through this type.
    ~LM_OpaqueDataHolder() = default;

private:
    std::shared_ptr<LM_OpaqueData> m_opaqueData;
};

}  // namespace VRN::LM_DOM
