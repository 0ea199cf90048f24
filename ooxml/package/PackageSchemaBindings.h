// Reader states, writers and builder/generator interfaces of the two package
// vocabularies ([Content_Types].xml and the .rels parts), kept by hand in the
// shape of the generated schema bindings, which take their place once generated.
#pragma once

#include <cstdint>

#include "base/core/lmstring.h"
#include "ooxml/runtime/OxBindingBase.h"
#include "ooxml/runtime/OxBindingPattern.h"
#include "ooxml/runtime/OxParsingState.h"
#include "ooxml/runtime/OxValueRecords.h"
#include "ooxml/runtime/OxWritingState.h"

namespace VRN::Package {

// Name hashes of the two vocabularies, registered for writing at start-up.
struct PackageNames {
    uint32_t contentTypesNs, relationshipsNs;
    uint32_t types, defaultElement, overrideElement, contentType, extension, partName;
    uint32_t relationships, relationship, id, target, targetMode, type;
};
const PackageNames& Names();

extern const char16_t kContentTypesNamespace[];
extern const char16_t kRelationshipsNamespace[];

using VRN::OptionalImpl;
using VRN::OfficeOpenXML::WriteContext;

namespace Content_types {

using VRN::OfficeOpenXML::BuilderBase;
using VRN::OfficeOpenXML::GeneratorBase;

class iCT_Default_Builder : public BuilderBase {
public:
    using BuilderBase::BuilderBase;
    virtual void set_ContentType_Attribute(const lmstring& value) = 0;
    virtual void set_Extension_Attribute(const lmstring& value) = 0;
};

class iCT_Override_Builder : public BuilderBase {
public:
    using BuilderBase::BuilderBase;
    virtual void set_ContentType_Attribute(const lmstring& value) = 0;
    virtual void set_PartName_Attribute(const lmstring& value) = 0;
};

class iCT_Types_Builder : public BuilderBase {
public:
    using BuilderBase::BuilderBase;
    virtual iCT_Default_Builder* GetDefaultBuilder() = 0;
    virtual iCT_Override_Builder* GetOverrideBuilder() = 0;
};

class iCT_Default_Generator : public GeneratorBase {
public:
    using GeneratorBase::GeneratorBase;
    virtual OptionalImpl<lmstring> Get_ContentType_Attribute() = 0;
    virtual OptionalImpl<lmstring> Get_Extension_Attribute() = 0;
};

class iCT_Override_Generator : public GeneratorBase {
public:
    using GeneratorBase::GeneratorBase;
    virtual OptionalImpl<lmstring> Get_ContentType_Attribute() = 0;
    virtual OptionalImpl<lmstring> Get_PartName_Attribute() = 0;
};

// One item of the repeated Default/Override choice; owns its child generator.
class CT_Types_Choice {
public:
    CT_Types_Choice() = default;
    CT_Types_Choice(const CT_Types_Choice&) = delete;
    CT_Types_Choice& operator=(const CT_Types_Choice&) = delete;
    virtual ~CT_Types_Choice() = default;
    virtual void Write(const WriteContext& context) = 0;
};

class CT_Types_Choice_Default : public CT_Types_Choice {
public:
    explicit CT_Types_Choice_Default(iCT_Default_Generator* g) : generator(g) {}
    ~CT_Types_Choice_Default() override { delete generator; }
    void Write(const WriteContext& context) override;

private:
    iCT_Default_Generator* generator;
};

class CT_Types_Choice_Override : public CT_Types_Choice {
public:
    explicit CT_Types_Choice_Override(iCT_Override_Generator* g) : generator(g) {}
    ~CT_Types_Choice_Override() override { delete generator; }
    void Write(const WriteContext& context) override;

private:
    iCT_Override_Generator* generator;
};

class iCT_Types_Generator : public GeneratorBase {
public:
    using GeneratorBase::GeneratorBase;
    // The next item, owned by the caller; null after the last.
    virtual CT_Types_Choice* Get_Choice() = 0;
};

class CT_Types_State : public VRN::OfficeOpenXML::ParsingState {
public:
    CT_Types_State(ParsingState* parent, iCT_Types_Builder* builder) : ParsingState(parent), builder(builder) {}
    ~CT_Types_State() override { delete builder; }
    void Start(const VRN::OfficeOpenXML::QualifiedNameHash& name,
               const VRN::OfficeOpenXML::AttributeList& attributes) override;
    void OnChildElement(const VRN::OfficeOpenXML::QualifiedNameHash& name,
                        const VRN::OfficeOpenXML::AttributeList& attributes) override;
    void End(const VRN::OfficeOpenXML::QualifiedNameHash& name) override;
    void Characters(const lmstring&) override {}

private:
    iCT_Types_Builder* builder;
};

class CT_Types_Writer : public VRN::OfficeOpenXML::WritingState {
public:
    CT_Types_Writer(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash,
                    iCT_Types_Generator* generator)
        : WritingState(parent, parentPrefixHash, parentLocalHash, generator) {}
    ~CT_Types_Writer() override { delete static_cast<iCT_Types_Generator*>(generator); }
    const VRN::OfficeOpenXML::NamespaceDeclaration* NamespaceDeclarations() override;
    void WriteElement(VRN::OfficeOpenXML::ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) override;
};

}  // namespace Content_types

namespace Relationships {

using VRN::OfficeOpenXML::BuilderBase;
using VRN::OfficeOpenXML::GeneratorBase;

struct ST_TargetMode {
    enum Values { External = 0, Internal = 1 };
    // "External" 0, "Internal" 1, any other text 0.
    static Values FromString(const lmstring& text);
    static lmstring ToString(int value);
};

class iCT_Relationship_Builder : public BuilderBase {
public:
    using BuilderBase::BuilderBase;
    virtual void set_Id_Attribute(const lmstring& value) = 0;
    virtual void set_Target_Attribute(const lmstring& value) = 0;
    virtual void set_TargetMode_Attribute(ST_TargetMode::Values value) = 0;
    virtual void set_Type_Attribute(const lmstring& value) = 0;
    virtual void set_Text(const lmstring& text) = 0;
};

class iCT_Relationships_Builder : public BuilderBase {
public:
    using BuilderBase::BuilderBase;
    virtual iCT_Relationship_Builder* GetRelationshipBuilder() = 0;
};

class iCT_Relationship_Generator : public GeneratorBase {
public:
    using GeneratorBase::GeneratorBase;
    virtual OptionalImpl<lmstring> Get_Id_Attribute() = 0;
    virtual OptionalImpl<lmstring> Get_Target_Attribute() = 0;
    virtual OptionalImpl<ST_TargetMode::Values> Get_TargetMode_Attribute() = 0;
    virtual OptionalImpl<lmstring> Get_Type_Attribute() = 0;
    virtual OptionalImpl<lmstring> Get_Text() = 0;
};

class iCT_Relationships_Generator : public GeneratorBase {
public:
    using GeneratorBase::GeneratorBase;
    // The next child generator, owned by the caller; null after the last.
    virtual iCT_Relationship_Generator* Get_Relationship_Generator() = 0;
};

class CT_Relationships_State : public VRN::OfficeOpenXML::ParsingState {
public:
    CT_Relationships_State(ParsingState* parent, iCT_Relationships_Builder* builder)
        : ParsingState(parent), builder(builder) {}
    ~CT_Relationships_State() override { delete builder; }
    void Start(const VRN::OfficeOpenXML::QualifiedNameHash& name,
               const VRN::OfficeOpenXML::AttributeList& attributes) override;
    void OnChildElement(const VRN::OfficeOpenXML::QualifiedNameHash& name,
                        const VRN::OfficeOpenXML::AttributeList& attributes) override;
    void End(const VRN::OfficeOpenXML::QualifiedNameHash& name) override;
    void Characters(const lmstring&) override {}

private:
    iCT_Relationships_Builder* builder;
};

class CT_Relationships_Writer : public VRN::OfficeOpenXML::WritingState {
public:
    CT_Relationships_Writer(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash,
                            iCT_Relationships_Generator* generator)
        : WritingState(parent, parentPrefixHash, parentLocalHash, generator) {}
    ~CT_Relationships_Writer() override { delete static_cast<iCT_Relationships_Generator*>(generator); }
    const VRN::OfficeOpenXML::NamespaceDeclaration* NamespaceDeclarations() override;
    void WriteElement(VRN::OfficeOpenXML::ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) override;
};

}  // namespace Relationships
}  // namespace VRN::Package
