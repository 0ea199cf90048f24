// Content types and relationships of an open package, and the removal of parts
// through relationships or by reachability.
#include "ooxml/package/PackageArchive.h"

#include <vector>

#include "ooxml/package/PackagePartNames.h"
#include "ooxml/package/PackagePartParser.h"
#include "ooxml/package/PackagePartWriter.h"
#include "ooxml/runtime/OxXmlBaseParser.h"

namespace VRN::OfficeOpenXML {

using VRN::OOXml::Rels::CT_Relationships_Builder;
using VRN::OOXml::Rels::CT_Relationships_Generator;
using VRN::OOXml::Rels::CT_Types_Builder;
using VRN::OOXml::Rels::CT_Types_Generator;
using VRN::OOXml::Rels::OpcRelationshipList;
namespace CT = VRN::Package::Content_types;
namespace RL = VRN::Package::Relationships;

namespace {

// Root states and writers of the two package vocabularies. The hashes are those
// of the namespace URIs and root names (checked against the name hash in tests).
constexpr uint32_t kContentTypesNamespaceHash = 767591006u;
constexpr uint32_t kTypesHash = 1613606677u;
constexpr uint32_t kRelationshipsNamespaceHash = 3597657676u;
constexpr uint32_t kRelationshipsHash = 3320994568u;

using TypesRoot = TopLevelState<CT::iCT_Types_Builder, CT::CT_Types_State, kContentTypesNamespaceHash, kTypesHash>;
using RelationshipsRoot = TopLevelState<RL::iCT_Relationships_Builder, RL::CT_Relationships_State,
                                        kRelationshipsNamespaceHash, kRelationshipsHash>;
using TypesWriter = TopLevelWriter<CT::iCT_Types_Generator, CT::CT_Types_Writer, 0u, kTypesHash>;
using RelationshipsWriter =
    TopLevelWriter<RL::iCT_Relationships_Generator, RL::CT_Relationships_Writer, 0u, kRelationshipsHash>;

void ParseInto(ParsingState* root, const std::shared_ptr<VRN::InputStream>& input) {
    XmlBaseParser parser(root);
    parser.SetInput(input);
    parser.Parse();
}

}  // namespace

const lmstring& MsXmlArchive::ContentTypesPartName() {
    static const lmstring name(u"[Content_Types].xml");
    return name;
}

void MsXmlArchive::Open(void* fileHandle) {
    LMZipArchive::Open(fileHandle);
    ReadRelationships(lmstring(u"_rels/.rels"), packageRelationships);
    ReadContentTypes();
}

void MsXmlArchive::ReadContentTypes() {
    std::shared_ptr<VRN::InputStream> input = OpenEntryStream(ContentTypesPartName(), false);
    if (!input) return;
    ParseInto(new TypesRoot(nullptr, new CT_Types_Builder(&contentTypes)), input);
}

void MsXmlArchive::ReadRelationships(const lmstring& relsPartName, MsoxRelationshipList& list) {
    std::shared_ptr<VRN::InputStream> input = GetPartStream(relsPartName);
    if (!input) return;
    ParseInto(new RelationshipsRoot(nullptr, new CT_Relationships_Builder(&list)), input);
}

void MsXmlArchive::WriteRelationships(const lmstring& relsPartName, MsoxRelationshipList& list) {
    if (list.IsEmpty()) return;
    WriteRelationshipsPart(relsPartName, new CT_Relationships_Generator(&list));
}

void MsXmlArchive::WriteContentTypes() {
    WriteTypesPart(ContentTypesPartName(), new CT_Types_Generator(&contentTypes));
}

void MsXmlArchive::WriteTypesPart(const lmstring& partName, CT_Types_Generator* generator) {
    TypesWriter root(generator);
    XmlBaseWriter writer(partName, this);
    writer.Write(root);
}

void MsXmlArchive::WriteRelationshipsPart(const lmstring& partName, CT_Relationships_Generator* generator) {
    RelationshipsWriter root(generator);
    XmlBaseWriter writer(partName, this);
    writer.Write(root);
}

void MsXmlArchive::WriteBinaryPart(const lmstring& partName, const void* data, int size) {
    if (size == 0) return;
    BinaryBaseWriter writer(partName, this);
    writer.Write(data, size);
}

bool MsXmlArchive::RemoveOverrideByContentType(const lmstring& contentType) {
    return contentTypes.RemoveOverrideByContentType(contentType);
}

bool MsXmlArchive::RemoveOverride(const lmstring& partName) { return contentTypes.RemoveOverride(partName); }

bool MsXmlArchive::SetOverride(const lmstring& partName, const lmstring& contentType) {
    return contentTypes.SetOverride(partName, contentType);
}

bool MsXmlArchive::RemoveTargetPart(const lmstring& target, const lmstring& baseFolder) {
    lmstring name = target.empty() || target[0] != u'/' ? lmstring(baseFolder + target) : target;
    name = CollapseParentSegments(name);
    if (!IsValidPartName(name)) return false;
    DeletePart(name);
    return true;
}

bool MsXmlArchive::RemovePartByType(const lmstring& relationshipType, MsoxRelationshipList& list,
                                    const lmstring& baseFolder) {
    lmstring target = list.TargetByType(relationshipType);
    if (target.empty()) return false;
    RemoveTargetPart(target, baseFolder);
    list.RemoveByType(relationshipType);
    return true;
}

bool MsXmlArchive::RemovePartById(const lmstring& relationshipId, MsoxRelationshipList& list,
                                  const lmstring& baseFolder) {
    lmstring target = list.TargetById(relationshipId);
    if (target.empty()) return false;
    RemoveTargetPart(target, baseFolder);
    list.RemoveById(relationshipId);
    return true;
}

void CollectReachableParts(MsXmlArchive& archive, const lmstring& partName, std::set<lmstring>& visited) {
    // An explicit stack: relationship chains in a document can be long.
    const lmstring& hyperlink = RelationshipTypeUri(11);
    std::vector<lmstring> pending{partName};
    while (!pending.empty()) {
        lmstring source = std::move(pending.back());
        pending.pop_back();
        lmstring relsName = RelationshipsPartName(source);
        OpcRelationshipList list;
        list.SetBasePath(FolderOf(source));
        archive.ReadRelationships(relsName, list);
        if (list.IsEmpty()) continue;
        if (!visited.insert(relsName).second) continue;
        std::vector<lmstring> next;
        auto cursor = list.Enumerate();
        while (const MsoxRelationship* r = cursor->Next()) {
            if (r->External || r->Type == hyperlink) continue;
            if (visited.insert(r->Target).second) next.push_back(r->Target);
        }
        // Walked in record order: the first record's target is taken first.
        for (auto it = next.rbegin(); it != next.rend(); ++it) pending.push_back(*it);
    }
}

void PurgeUnreachableParts(MsXmlArchive& archive) {
    std::set<lmstring> all = archive.PartNames();
    std::set<lmstring> reachable;
    CollectReachableParts(archive, lmstring(), reachable);
    reachable.insert(MsXmlArchive::ContentTypesPartName());
    for (const lmstring& name : reachable) {
        if (all.erase(name) == 0) return;
    }
    for (const lmstring& name : all) archive.DeletePart(name);
}

}  // namespace VRN::OfficeOpenXML
