// Relationship records: insertion, hashed lookups, removal, new Ids and the
// relative form of a part name seen from the list's source part.
#include "ooxml/package/PackageRelationshipList.h"

#include <limits>

namespace VRN::OfficeOpenXML {

lmstring MakeRelationshipId(int32_t n) {
    std::string digits = std::to_string(n);
    return lmstring(u"rId") + lmstring(digits.c_str());
}

int32_t RelationshipIdNumber(const lmstring& id) {
    if (id.size() < 3) return 0;
    size_t i = 3;
    bool negative = false;
    if (i < id.size() && (id[i] == u'-' || id[i] == u'+')) {
        negative = id[i] == u'-';
        ++i;
    }
    if (i >= id.size() || id[i] < u'0' || id[i] > u'9') return 0;
    int64_t value = 0;
    for (; i < id.size() && id[i] >= u'0' && id[i] <= u'9'; ++i) {
        value = value * 10 + (id[i] - u'0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) return 0;
    return static_cast<int32_t>(value);
}

const lmstring& MsoxRelationshipList::EmptyString() {
    static const lmstring empty;
    return empty;
}

void MsoxRelationshipList::Insert(const MsoxRelationship& record) {
    int32_t n = RelationshipIdNumber(record.Id);
    if (int64_t(n) >= int64_t(idCounter) + 1) idCounter = n == std::numeric_limits<int32_t>::max() ? n : n + 1;
    records.push_back(record);
}

lmstring MsoxRelationshipList::AddRelationship(const lmstring& type, const lmstring& target) {
    ++idCounter;
    MsoxRelationship record(idCounter, type, target, 0);
    records.push_back(record);
    return record.Id;
}

const MsoxRelationship* MsoxRelationshipList::FindById(const lmstring& id) const {
    const auto& index = records.get<rel_index::ById>();
    auto it = index.find(id);
    return it == index.end() ? nullptr : &*it;
}

const lmstring& MsoxRelationshipList::TargetById(const lmstring& id) const {
    const MsoxRelationship* r = FindById(id);
    return r ? r->Target : EmptyString();
}

const lmstring& MsoxRelationshipList::TargetByType(const lmstring& type) const {
    const auto& index = records.get<rel_index::ByType>();
    auto it = index.find(type);
    return it == index.end() ? EmptyString() : it->Target;
}

const lmstring& MsoxRelationshipList::IdByTarget(const lmstring& target) const {
    const auto& index = records.get<rel_index::ByTarget>();
    auto it = index.find(target);
    return it == index.end() ? EmptyString() : it->Id;
}

const lmstring& MsoxRelationshipList::IdByType(const lmstring& type) const {
    const auto& index = records.get<rel_index::ByType>();
    auto it = index.find(type);
    return it == index.end() ? EmptyString() : it->Id;
}

bool MsoxRelationshipList::RemoveById(const lmstring& id) { return records.get<rel_index::ById>().erase(id) > 0; }

bool MsoxRelationshipList::RemoveByType(const lmstring& type) {
    return records.get<rel_index::ByType>().erase(type) > 0;
}

void MsoxRelationshipList::Clear() {
    records.clear();
    idCounter = 0;
}

void MsoxRelationshipList::SetBasePath(const lmstring& path) {
    basePath = path;
    if (!basePath.empty() && basePath.back() != u'/') basePath.push_back(u'/');
}

lmstring MsoxRelationshipList::MakeRelativeTarget(const lmstring& partName) const {
    if (partName.empty()) return lmstring();
    size_t k = 0;
    while (k < partName.size() && k < basePath.size() && partName[k] == basePath[k]) ++k;
    if (basePath.empty()) return partName;
    // The last common folder; with none in common the name climbs from the root,
    // so the result still resolves to the part from the base path.
    size_t i = basePath.rfind(u'/', k);
    size_t from = i == lmstring::npos ? 0 : i + 1;
    size_t d = 0;
    for (size_t j = from; j < basePath.size(); ++j)
        if (basePath[j] == u'/') ++d;
    lmstring result;
    for (size_t j = 0; j < d; ++j) result += u"../";
    if (from < partName.size()) result += partName.substr(from);
    return result;
}

void MsoxRelationshipList::SetPreservedPart(const lmstring& id, std::shared_ptr<XmlNode> node) {
    if (const MsoxRelationship* r = FindById(id)) r->preservedPart = std::move(node);
}

void MsoxRelationshipList::SetTargetRelationships(const lmstring& id, std::shared_ptr<MsoxRelationshipList> list) {
    if (const MsoxRelationship* r = FindById(id)) r->targetRelationships = std::move(list);
}

void MsoxRelationshipList::ForEach(const RelationshipHandler& handler) {
    auto cursor = Enumerate();
    while (const MsoxRelationship* r = cursor->Next()) handler(*this, r);
}

void MsoxRelationshipList::ForEachByType(const RelationshipHandlerMap& handlers) {
    RelationshipHandlerMap copy = handlers;
    ForEach([copy](MsoxRelationshipList& list, const MsoxRelationship* r) {
        auto it = copy.find(r->Type);
        if (it != copy.end()) it->second(list, r);
    });
}

}  // namespace VRN::OfficeOpenXML
