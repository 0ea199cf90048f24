// libFuzzer target of the OfficeArt record reader: the bytes are one drawing's
// records, read whole and written back (what is written must read again as the
// same tree), and walked by the drawing reader for shape defaults and shapes.
// The seed corpus in fuzz/corpus/officeart_reader/ replays as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "RXF_officecommon/src/officeart/EshBinaryReader.h"
#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshRecordTree.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"

namespace {

// A stream over a byte vector; the stream reads through the address held here.
struct Over {
    explicit Over(std::vector<uint8_t>& bytes)
        : data(bytes.data()), stream(SsrwOOMemoryStream::Create(data, static_cast<uint32_t>(bytes.size()))) {}
    SsrwOOStream& operator*() { return *stream; }
    SsrwOOStream* operator->() { return stream.get(); }
    uint8_t* data;
    std::unique_ptr<SsrwOOStream> stream;
};

void ReadWriteReread(std::vector<uint8_t>& bytes) {
    EshObjectFactory factory;
    factory.SetCreateGenericAtoms(true);
    EshRecordTree tree;
    try {
        Over in(bytes);
        tree.Read(*in, factory);
    } catch (const CsException&) {
        return;
    }
    std::vector<uint8_t> written(bytes.size() * 4 + 4096);
    uint32_t end = 0;
    try {
        Over out(written);
        tree.Write(*out);
        end = out->Tell();
    } catch (const CsException&) {
        return;  // a table whose normalised layout outgrew the buffer
    }
    written.resize(end);
    EshRecordTree again;
    Over in(written);
    again.Read(*in, factory);  // what was written is a whole, readable drawing
    if (again.GetCount() != tree.GetCount()) __builtin_trap();
}

void WalkDrawing(std::vector<uint8_t>& bytes) {
    EshObjectFactory factory;
    Over in(bytes);
    EshBinaryReader reader;
    reader.SetObjectFactory(&factory);
    try {
        reader.Attach(in.stream.get());
        EshRoot root;
        reader.ReadRoot(root);
        EshShapeDefaults defaults;
        try {
            reader.ReadObject(defaults);
        } catch (const CsException&) {
        }
        for (int i = 0; i < 64; ++i) {
            EshShape shape;
            reader.ReadObject(shape);
        }
    } catch (const CsException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ReadWriteReread(bytes);
    WalkDrawing(bytes);
    return 0;
}
