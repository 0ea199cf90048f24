// The relationships of one part (or of the package): records kept in the order
// they were added, found by Id, type and target through hashed indexes, with new
// "rId" numbers, relative targets and per-type handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <boost/container_hash/hash.hpp>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

#include "base/core/lmstring.h"

namespace VRN::OfficeOpenXML {

class XmlNode;
class MsoxRelationshipList;

// "rId" followed by the decimal number.
lmstring MakeRelationshipId(int32_t n);
// The number of an Id: the units after the first three read as a decimal int;
// 0 when they do not begin with one or it does not fit 32 bits.
int32_t RelationshipIdNumber(const lmstring& id);

struct MsoxRelationship {
    MsoxRelationship(const lmstring& id, const lmstring& type, const lmstring& target, int32_t external)
        : Id(id), Type(type), Target(target), External(external) {}
    MsoxRelationship(int32_t n, const lmstring& type, const lmstring& target, int32_t external)
        : Id(MakeRelationshipId(n)), Type(type), Target(target), External(external) {}

    std::shared_ptr<XmlNode> PreservedPart() const { return preservedPart; }
    int32_t IsExternal() const { return External; }

    lmstring Id;
    lmstring Type;
    lmstring Target;
    int32_t External = 0;
    // Not keys: changed in place through the list without moving the record.
    mutable std::shared_ptr<XmlNode> preservedPart;
    mutable std::shared_ptr<MsoxRelationshipList> targetRelationships;
};

struct RelationshipKeyHash {
    size_t operator()(const lmstring& s) const { return boost::hash_range(s.begin(), s.end()); }
};

namespace rel_index {
struct ByType {};
struct ById {};
struct ByTarget {};
}  // namespace rel_index

using RelationshipSet = boost::multi_index_container<
    MsoxRelationship,
    boost::multi_index::indexed_by<
        boost::multi_index::sequenced<>,
        boost::multi_index::hashed_non_unique<boost::multi_index::tag<rel_index::ByType>,
                                              boost::multi_index::member<MsoxRelationship, lmstring, &MsoxRelationship::Type>,
                                              RelationshipKeyHash>,
        boost::multi_index::hashed_non_unique<boost::multi_index::tag<rel_index::ById>,
                                              boost::multi_index::member<MsoxRelationship, lmstring, &MsoxRelationship::Id>,
                                              RelationshipKeyHash>,
        boost::multi_index::hashed_non_unique<boost::multi_index::tag<rel_index::ByTarget>,
                                              boost::multi_index::member<MsoxRelationship, lmstring, &MsoxRelationship::Target>,
                                              RelationshipKeyHash>>>;

using RelationshipHandler = std::function<void(MsoxRelationshipList&, const MsoxRelationship*)>;
using RelationshipHandlerMap = std::map<lmstring, RelationshipHandler>;

// Walks the records in insertion order; moves on before handing a record out,
// so the record handed out may be removed.
class RelationshipCursor {
public:
    RelationshipCursor(RelationshipSet::iterator first, RelationshipSet::iterator last) : current(first), end(last) {}
    // The next record, or null after the last.
    const MsoxRelationship* Next() {
        if (current == end) return nullptr;
        const MsoxRelationship* r = &*current;
        ++current;
        return r;
    }

private:
    RelationshipSet::iterator current;
    RelationshipSet::iterator end;
};

class MsoxRelationshipList {
public:
    MsoxRelationshipList() = default;
    virtual ~MsoxRelationshipList() = default;
    MsoxRelationshipList(const MsoxRelationshipList&) = delete;
    MsoxRelationshipList& operator=(const MsoxRelationshipList&) = delete;

    // Whether parts referenced from preserved content travel through this list.
    virtual bool KeepsReferencedParts() = 0;
    // The Id under which the list refers to the target, added when needed; empty
    // when the list takes no such relationship.
    virtual lmstring AddOrFindRelationship(const lmstring& target, const lmstring& type, bool external) = 0;

    void Insert(const MsoxRelationship& record);
    lmstring AddRelationship(const lmstring& type, const lmstring& target);

    const MsoxRelationship* FindById(const lmstring& id) const;
    const lmstring& TargetById(const lmstring& id) const;
    const lmstring& TargetByType(const lmstring& type) const;
    const lmstring& IdByTarget(const lmstring& target) const;
    const lmstring& IdByType(const lmstring& type) const;
    bool RemoveById(const lmstring& id);
    bool RemoveByType(const lmstring& type);
    void Clear();

    uint32_t Size() const { return static_cast<uint32_t>(records.size()); }
    bool IsEmpty() const { return records.empty(); }
    int32_t NextIdNumber() const { return idCounter + 1; }
    int32_t TakeIdNumber() { return ++idCounter; }

    lmstring& BasePath() { return basePath; }
    void SetBasePath(const lmstring& path);
    lmstring MakeRelativeTarget(const lmstring& partName) const;

    void SetParentList(MsoxRelationshipList* list) { parentList = list; }
    MsoxRelationshipList* ParentList() const { return parentList; }

    void SetPreservedPart(const lmstring& id, std::shared_ptr<XmlNode> node);
    void SetTargetRelationships(const lmstring& id, std::shared_ptr<MsoxRelationshipList> list);

    std::unique_ptr<RelationshipCursor> Enumerate() { return std::make_unique<RelationshipCursor>(records.begin(), records.end()); }
    // An empty handler throws std::bad_function_call at the first record.
    void ForEach(const RelationshipHandler& handler);
    void ForEachByType(const RelationshipHandlerMap& handlers);

    static const lmstring& EmptyString();

private:
    RelationshipSet records;
    int32_t idCounter = 0;
    lmstring basePath;
    MsoxRelationshipList* parentList = nullptr;
};

}  // namespace VRN::OfficeOpenXML
