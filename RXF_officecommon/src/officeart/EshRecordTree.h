// Every record of one drawing, in document order: the whole tree below one
// top-level record read into record objects, and written back with container
// lengths taken from what their children wrote. Peer checks, round trips, the
// fuzz target and the benchmark read and write drawings through it.
#pragma once

#include <cstdint>
#include <vector>

#include "RXF_officecommon/src/officeart/EshHeader.h"

class SsrwOOStream;
class EshObjectFactory;
class EshRecord;

struct EshRecordNode {
    uint32_t depth = 0;      // 0 for the top-level record
    EshHeader header;        // as read
    EshRecord* record = nullptr;  // owned by the tree
};

class EshRecordTree {
public:
    EshRecordTree() = default;
    EshRecordTree(const EshRecordTree&) = delete;
    EshRecordTree& operator=(const EshRecordTree&) = delete;
    ~EshRecordTree() { Clear(); }

    // Reads the record at the stream's position and everything inside it; records
    // without a class of their own come back as raw atoms. CsException 7009 when
    // no complete record starts there; 7013 for a record running past its
    // container or nested deeper than EshLimits::MaxRecordDepth. The tree is empty
    // after a failure.
    void Read(SsrwOOStream& stream, EshObjectFactory& factory);
    // Writes the tree at the stream's position.
    void Write(SsrwOOStream& out);
    void Clear();

    uint32_t GetCount() const { return static_cast<uint32_t>(m_nodes.size()); }
    const EshRecordNode& At(uint32_t i) const { return m_nodes.at(i); }

private:
    void ReadNodes(SsrwOOStream& stream, EshObjectFactory& factory);

    // Grows geometrically: a drawing holds tens of thousands of records.
    std::vector<EshRecordNode> m_nodes;
};
