// The content types of a package: defaults by extension and overrides by part
// name, with the builders that fill the table from [Content_Types].xml and the
// generator that writes it back (defaults first, then overrides, each sorted).
#pragma once

#include <map>

#include "base/core/lmstring.h"
#include "ooxml/schema/package_content_types/OxContentTypes.h"

namespace VRN::OOXml::Rels {

class ContentTypeTable {
public:
    // Adds the pair unless an extension equal to it ignoring case is present.
    void AddDefault(const lmstring& extension, const lmstring& contentType);
    bool SetOverride(const lmstring& partName, const lmstring& contentType);
    // The first part name (in name order) whose override has the content type.
    lmstring PartNameForContentType(const lmstring& contentType) const;
    bool RemoveOverride(const lmstring& partName);
    bool RemoveOverrideByContentType(const lmstring& contentType);
    // The content type of a part: its override, else the default of its extension
    // (compared ignoring case); empty when neither.
    lmstring ContentTypeOf(const lmstring& partName) const;

    std::map<lmstring, lmstring> defaults;
    std::map<lmstring, lmstring> overrides;
};

class CT_Types_Builder : public VRN::Package::Content_types::iCT_Types_Builder {
public:
    explicit CT_Types_Builder(ContentTypeTable* table);
    VRN::Package::Content_types::iCT_Default_Builder* GetDefaultBuilder() override;
    VRN::Package::Content_types::iCT_Override_Builder* GetOverrideBuilder() override;

private:
    ContentTypeTable* table;
};

class CT_Types_Generator : public VRN::Package::Content_types::iCT_Types_Generator {
public:
    explicit CT_Types_Generator(ContentTypeTable* table);
    VRN::Package::Content_types::CT_Types_Choice* Get_Choice() override;

private:
    ContentTypeTable* table;
    std::map<lmstring, lmstring>::const_iterator position;
    bool overridesPhase = false;
};

}  // namespace VRN::OOXml::Rels
