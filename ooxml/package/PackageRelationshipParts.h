// Relationship parts (.rels): the general-purpose relationship list, and the
// builders and generators that read a relationship part into a list and write a
// list back, one Relationship element per record in the list's order.
#pragma once

#include <memory>

#include "ooxml/package/PackageRelationshipList.h"
#include "ooxml/schema/package_relationships/OxRelationships.h"
#include "ooxml/package/PackageValidate.h"

namespace VRN::OOXml::Rels {

using VRN::OfficeOpenXML::MsoxRelationship;
using VRN::OfficeOpenXML::MsoxRelationshipList;

class OpcRelationshipList : public MsoxRelationshipList {
public:
    bool KeepsReferencedParts() override { return false; }
    lmstring AddOrFindRelationship(const lmstring&, const lmstring&, bool) override { return lmstring(); }

    // The empty list of parts that have no relationships (the content types).
    static OpcRelationshipList& Empty();
};

class CT_Relationships_Builder : public VRN::Package::Relationships::iCT_Relationships_Builder {
public:
    explicit CT_Relationships_Builder(MsoxRelationshipList* list) : iCT_Relationships_Builder(list), list(list) {}
    VRN::Package::Relationships::iCT_Relationship_Builder* GetRelationshipBuilder() override;

private:
    MsoxRelationshipList* list;
};

// One Relationship element. Internal targets are resolved against the list's
// base path and lose their whole ".." segments, so a stored target never climbs
// out of the package; external targets stay as written.
class CT_Relationship_Builder : public VRN::Package::Relationships::iCT_Relationship_Builder,
                                public VRN::OfficeOpenXML::ValidateObject {
public:
    enum RequiredItem : unsigned { kId = 0, kType = 1, kTarget = 2 };

    explicit CT_Relationship_Builder(MsoxRelationshipList* list)
        : iCT_Relationship_Builder(list), ValidateObject(3), list(list) {}

    void set_Id_Attribute(const lmstring& value) override;
    void set_Target_Attribute(const lmstring& value) override;
    void set_TargetMode_Attribute(VRN::Package::Relationships::ST_TargetMode::Values value) override;
    void set_Type_Attribute(const lmstring& value) override;
    void set_Text(const lmstring&) override {}
    // Throws CsException 1003 without Id, Type or Target; else adds the record.
    void AttributesDone() override;

private:
    MsoxRelationshipList* list;
    lmstring id;
    lmstring type;
    lmstring target;
    VRN::Package::Relationships::ST_TargetMode::Values targetMode =
        VRN::Package::Relationships::ST_TargetMode::ST_TargetMode_Internal;
};

class CT_Relationships_Generator : public VRN::Package::Relationships::iCT_Relationships_Generator {
public:
    explicit CT_Relationships_Generator(MsoxRelationshipList* list)
        : iCT_Relationships_Generator(list), list(list), cursor(list->Enumerate()) {}
    VRN::Package::Relationships::iCT_Relationship_Generator* Get_Relationship_Generator() override;

private:
    MsoxRelationshipList* list;
    std::unique_ptr<VRN::OfficeOpenXML::RelationshipCursor> cursor;
};

class CT_Relationship_Generator : public VRN::Package::Relationships::iCT_Relationship_Generator {
public:
    CT_Relationship_Generator(MsoxRelationshipList* list, const MsoxRelationship* record)
        : iCT_Relationship_Generator(list), list(list), record(record) {}

    VRN::OptionalImpl<lmstring> Get_Id_Attribute() override { return record->Id; }
    VRN::OptionalImpl<lmstring> Get_Target_Attribute() override { return record->Target; }
    VRN::OptionalImpl<VRN::Package::Relationships::ST_TargetMode::Values> Get_TargetMode_Attribute()
        override;
    VRN::OptionalImpl<lmstring> Get_Type_Attribute() override { return record->Type; }
    VRN::OptionalImpl<lmstring> Get_Text() override { return {}; }

private:
    MsoxRelationshipList* list;
    const MsoxRelationship* record;
};

}  // namespace VRN::OOXml::Rels
