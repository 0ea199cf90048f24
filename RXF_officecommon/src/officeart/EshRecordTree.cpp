// Reading a drawing's records with an explicit stack of open containers, each
// child checked against its container's end and the nesting bounded; writing
// them back with each container's length patched when its last child is out.
#include "RXF_officecommon/src/officeart/EshRecordTree.h"

#include <memory>

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshLimits.h"
#include "RXF_officecommon/src/officeart/EshObject.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshParser/EshParserVisitor.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecordWriterVisitor.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"

void EshRecordTree::Clear() {
    for (EshRecordNode& node : m_nodes) delete node.record;
    m_nodes.clear();
}

void EshRecordTree::Read(SsrwOOStream& stream, EshObjectFactory& factory) {
    Clear();
    try {
        ReadNodes(stream, factory);
    } catch (...) {
        Clear();
        throw;
    }
}

void EshRecordTree::ReadNodes(SsrwOOStream& stream, EshObjectFactory& factory) {
    const uint32_t start = stream.Tell();
    const uint64_t streamEnd = static_cast<uint64_t>(start) + stream.Remaining();
    if (streamEnd - start < 8) throw CsException(EshError::IncompleteRecord);
    EshParserVisitor parser(stream, &factory);
    EshHeader top;
    parser.ReadHeader(top, start);
    if (top.RecordEnd() > streamEnd) throw CsException(EshError::IncompleteRecord);

    struct Open {
        uint64_t next, end;
    };
    ChVector<Open> open(16);
    open.Append(Open{start, top.RecordEnd()});
    while (!open.IsEmpty()) {
        Open& parent = open.Last();
        if (parent.next + 8 > parent.end) {
            // Fewer than a header's bytes left over inside a container are skipped.
            open.RemoveAt(open.GetCount() - 1);
            continue;
        }
        EshHeader h;
        parser.ReadHeader(h, static_cast<uint32_t>(parent.next));
        if (h.RecordEnd() > parent.end) throw CsException(EshError::StructuralError);
        const uint32_t depth = open.GetCount() - 1;
        parent.next = h.RecordEnd();
        const bool container = h.version == EshContainerVersion;
        std::unique_ptr<EshObject> object(factory.Create(h.type, h.version));
        auto* record = dynamic_cast<EshRecord*>(object.get());
        if (!record || record->IsContainer() != container) {
            object.reset(container ? static_cast<EshObject*>(new EshContainer(h)) : new EshRawAtom(h));
            record = static_cast<EshRecord*>(object.get());
        }
        record->SetHeader(h);
        if (!container) {
            parser.SeekPayload(*record);
            record->Accept(parser);
            parser.CheckRecordEnd(*record);
        }
        EshRecordNode node;
        node.depth = depth;
        node.header = h;
        node.record = record;
        m_nodes.push_back(node);
        object.release();
        if (container) {
            if (depth + 1 >= EshLimits::MaxRecordDepth) throw CsException(EshError::StructuralError);
            open.Append(Open{h.PayloadStart(), h.RecordEnd()});
        }
    }
}

void EshRecordTree::Write(SsrwOOStream& out) {
    EshRecordWriterVisitor writer(&out);
    ChVector<EshHeader> open(16);
    for (const EshRecordNode& node : m_nodes) {
        while (open.GetCount() > node.depth) {
            writer.EndHeader(open.Last());
            open.RemoveAt(open.GetCount() - 1);
        }
        if (node.record->IsContainer()) {
            EshHeader h = node.record->GetHeader();
            writer.BeginHeader(h);
            open.Append(h);
        } else {
            writer.WriteRecord(*node.record);
        }
    }
    while (!open.IsEmpty()) {
        writer.EndHeader(open.Last());
        open.RemoveAt(open.GetCount() - 1);
    }
}
