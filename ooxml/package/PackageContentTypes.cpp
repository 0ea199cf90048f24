// The content-type table and its Default/Override builders and generators.
#include "ooxml/package/PackageContentTypes.h"

#include <cwctype>
#include <optional>

#include "base/core/CsException.h"
#include "ooxml/package/PackagePartNames.h"
#include "ooxml/package/PackageRelationshipParts.h"

namespace VRN::OOXml::Rels {

using namespace VRN::Package::Content_types;

namespace {

constexpr int32_t kMissingAttribute = -1;

char16_t Upper(char16_t u) {
    if (u < 0x80) return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
    return static_cast<char16_t>(std::towupper(static_cast<wint_t>(u)));
}

bool EqualIgnoringCase(const lmstring& a, const lmstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

class CT_Default_Builder : public iCT_Default_Builder {
public:
    explicit CT_Default_Builder(ContentTypeTable* t) : iCT_Default_Builder(&OpcRelationshipList::Empty()), table(t) {}
    void set_ContentType_Attribute(const lmstring& v) override { contentType = v; }
    void set_Extension_Attribute(const lmstring& v) override { extension = v; }
    void AttributesDone() override {
        if (!contentType || !extension) throw CsException(kMissingAttribute);
        table->AddDefault(*extension, *contentType);
    }

private:
    ContentTypeTable* table;
    std::optional<lmstring> contentType;
    std::optional<lmstring> extension;
};

class CT_Override_Builder : public iCT_Override_Builder {
public:
    explicit CT_Override_Builder(ContentTypeTable* t) : iCT_Override_Builder(&OpcRelationshipList::Empty()), table(t) {}
    void set_ContentType_Attribute(const lmstring& v) override { contentType = v; }
    void set_PartName_Attribute(const lmstring& v) override { partName = v; }
    void AttributesDone() override {
        if (!contentType || !partName) throw CsException(kMissingAttribute);
        table->SetOverride(*partName, *contentType);
    }

private:
    ContentTypeTable* table;
    std::optional<lmstring> contentType;
    std::optional<lmstring> partName;
};

class CT_Default_Generator : public iCT_Default_Generator {
public:
    CT_Default_Generator(const lmstring& ct, const lmstring& ext)
        : iCT_Default_Generator(&OpcRelationshipList::Empty()), contentType(ct), extension(ext) {}
    VRN::OptionalImpl<lmstring> Get_ContentType_Attribute() override { return contentType; }
    VRN::OptionalImpl<lmstring> Get_Extension_Attribute() override { return extension; }

private:
    lmstring contentType;
    lmstring extension;
};

class CT_Override_Generator : public iCT_Override_Generator {
public:
    CT_Override_Generator(const lmstring& ct, const lmstring& name)
        : iCT_Override_Generator(&OpcRelationshipList::Empty()), contentType(ct), partName(name) {}
    VRN::OptionalImpl<lmstring> Get_ContentType_Attribute() override { return contentType; }
    VRN::OptionalImpl<lmstring> Get_PartName_Attribute() override { return partName; }

private:
    lmstring contentType;
    lmstring partName;
};

}  // namespace

void ContentTypeTable::AddDefault(const lmstring& extension, const lmstring& contentType) {
    for (const auto& entry : defaults)
        if (EqualIgnoringCase(entry.first, extension)) return;
    defaults.emplace(extension, contentType);
}

bool ContentTypeTable::SetOverride(const lmstring& partName, const lmstring& contentType) {
    overrides[partName] = contentType;
    return true;
}

lmstring ContentTypeTable::PartNameForContentType(const lmstring& contentType) const {
    for (const auto& entry : overrides)
        if (entry.second == contentType) return entry.first;
    return lmstring();
}

bool ContentTypeTable::RemoveOverride(const lmstring& partName) { return overrides.erase(partName) > 0; }

bool ContentTypeTable::RemoveOverrideByContentType(const lmstring& contentType) {
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it->second == contentType) {
            overrides.erase(it);
            return true;
        }
    }
    return false;
}

lmstring ContentTypeTable::ContentTypeOf(const lmstring& partName) const {
    lmstring withSlash = lmstring(u"/") + VRN::OfficeOpenXML::EntryNameOf(partName);
    auto it = overrides.find(withSlash);
    if (it == overrides.end()) it = overrides.find(VRN::OfficeOpenXML::EntryNameOf(partName));
    if (it != overrides.end()) return it->second;
    size_t dot = partName.rfind(u'.');
    size_t slash = partName.rfind(u'/');
    if (dot == lmstring::npos || (slash != lmstring::npos && dot < slash)) return lmstring();
    lmstring extension = partName.substr(dot + 1);
    for (const auto& entry : defaults)
        if (EqualIgnoringCase(entry.first, extension)) return entry.second;
    return lmstring();
}

CT_Types_Builder::CT_Types_Builder(ContentTypeTable* t) : iCT_Types_Builder(&OpcRelationshipList::Empty()), table(t) {}

iCT_Default_Builder* CT_Types_Builder::GetDefaultBuilder() { return new CT_Default_Builder(table); }

iCT_Override_Builder* CT_Types_Builder::GetOverrideBuilder() { return new CT_Override_Builder(table); }

CT_Types_Generator::CT_Types_Generator(ContentTypeTable* t)
    : iCT_Types_Generator(&OpcRelationshipList::Empty()), table(t), position(t->defaults.begin()) {}

CT_Types_Choice* CT_Types_Generator::Get_Choice() {
    if (!overridesPhase) {
        if (position != table->defaults.end()) {
            auto item = position++;
            return new CT_Types_Choice_Default(new CT_Default_Generator(item->second, item->first));
        }
        overridesPhase = true;
        position = table->overrides.begin();
    }
    if (position == table->overrides.end()) return nullptr;
    auto item = position++;
    return new CT_Types_Choice_Override(new CT_Override_Generator(item->second, item->first));
}

}  // namespace VRN::OOXml::Rels
