// Relationship records read from and written to .rels parts.
#include "ooxml/package/PackageRelationshipParts.h"

#include "ooxml/package/PackagePartNames.h"

namespace VRN::OOXml::Rels {

using VRN::Package::Relationships::ST_TargetMode;

OpcRelationshipList& OpcRelationshipList::Empty() {
    static OpcRelationshipList empty;
    return empty;
}

VRN::Package::Relationships::iCT_Relationship_Builder* CT_Relationships_Builder::GetRelationshipBuilder() {
    return new CT_Relationship_Builder(list);
}

void CT_Relationship_Builder::set_Id_Attribute(const lmstring& value) {
    id = value;
    MarkPresent(kId);
}

void CT_Relationship_Builder::set_Target_Attribute(const lmstring& value) {
    target = value;
    MarkPresent(kTarget);
}

void CT_Relationship_Builder::set_TargetMode_Attribute(ST_TargetMode::Values value) { targetMode = value; }

void CT_Relationship_Builder::set_Type_Attribute(const lmstring& value) {
    type = value;
    MarkPresent(kType);
}

void CT_Relationship_Builder::AttributesDone() {
    Validate();
    lmstring t = target;
    bool external = targetMode == ST_TargetMode::ST_TargetMode_External;
    if (!external) {
        const lmstring& base = list->BasePath();
        if (!base.empty() && (t.empty() || t[0] != u'/')) t = base + t;
        // Also a target written from the root ("/../../x") stays inside.
        t = VRN::OfficeOpenXML::CollapseParentSegments(t);
    }
    list->Insert(MsoxRelationship(id, type, t, external ? 1 : 0));
}

VRN::Package::Relationships::iCT_Relationship_Generator* CT_Relationships_Generator::Get_Relationship_Generator() {
    const MsoxRelationship* record = cursor->Next();
    return record ? new CT_Relationship_Generator(list, record) : nullptr;
}

VRN::OptionalImpl<ST_TargetMode::Values> CT_Relationship_Generator::Get_TargetMode_Attribute() {
    if (record->External == 1) return ST_TargetMode::ST_TargetMode_External;
    return {};
}

}  // namespace VRN::OOXml::Rels
