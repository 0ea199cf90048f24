// An open OOXML package: the zip package archive with the package's content
// types ([Content_Types].xml) and package relationships (_rels/.rels); reads and
// writes relationship parts, edits overrides and removes parts that relationships
// point to or that no relationship reaches. Document filters derive from it.
#pragma once

#include <set>

#include "ooxml/package/PackageContentTypes.h"
#include "ooxml/package/PackageRelationshipParts.h"
#include "ooxml/package/PackageZipArchive.h"

namespace VRN::OfficeOpenXML {

class MsXmlArchive : public LMZipArchive {
public:
    MsXmlArchive() = default;
    ~MsXmlArchive() override = default;

    // Opens the zip, then reads the package relationships and the content types.
    // A missing part of either leaves it empty; XML that is not well-formed
    // throws CsException 1.
    void Open(void* fileHandle) override;
    // Adds the entries of [Content_Types].xml as the zip holds it.
    void ReadContentTypes();
    // Parses the relationship part (pending changes applied) into `list`;
    // nothing when the part is absent or deleted.
    virtual void ReadRelationships(const lmstring& relsPartName, MsoxRelationshipList& list);
    // Writes `list` as the relationship part; nothing for an empty list.
    virtual void WriteRelationships(const lmstring& relsPartName, MsoxRelationshipList& list);
    void WriteContentTypes();
    void WriteTypesPart(const lmstring& partName, VRN::OOXml::Rels::CT_Types_Generator* generator);
    void WriteRelationshipsPart(const lmstring& partName, VRN::OOXml::Rels::CT_Relationships_Generator* generator);
    // Nothing for size 0.
    void WriteBinaryPart(const lmstring& partName, const void* data, int size);

    virtual bool RemoveOverrideByContentType(const lmstring& contentType);
    virtual bool RemoveOverride(const lmstring& partName);
    virtual bool SetOverride(const lmstring& partName, const lmstring& contentType);
    // Deletes the part that the list's relationship of the type points to (the
    // base folder and the target joined, ".." segments resolved) and removes the
    // relationships of that type. A target that resolves to no valid part name
    // deletes nothing. False when no relationship has the type.
    virtual bool RemovePartByType(const lmstring& relationshipType, MsoxRelationshipList& list,
                                  const lmstring& baseFolder);
    bool RemovePartById(const lmstring& relationshipId, MsoxRelationshipList& list, const lmstring& baseFolder);

    VRN::OOXml::Rels::OpcRelationshipList& PackageRelationships() { return packageRelationships; }
    VRN::OOXml::Rels::ContentTypeTable& ContentTypes() { return contentTypes; }

    static const lmstring& ContentTypesPartName();

private:
    bool RemoveTargetPart(const lmstring& target, const lmstring& baseFolder);

    VRN::OOXml::Rels::OpcRelationshipList packageRelationships;
    VRN::OOXml::Rels::ContentTypeTable contentTypes;
};

// Adds to `visited` the relationship parts and internal targets reached from
// `partName` (hyperlinks not followed); each part is walked once.
void CollectReachableParts(MsXmlArchive& archive, const lmstring& partName, std::set<lmstring>& visited);
// Marks deleted every part that no chain of relationships from the package
// reaches; deletes nothing when a reached name is not a part of the package.
void PurgeUnreachableParts(MsXmlArchive& archive);

}  // namespace VRN::OfficeOpenXML
