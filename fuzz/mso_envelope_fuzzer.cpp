// libFuzzer target of the mail-envelope parser: the bytes are one envelope at the
// start of a stream; whatever parses is written back as the minimal envelope and
// read again. The seed corpus in fuzz/corpus/mso_envelope/ replays as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/oc/OcBinaryReader.h"
#include "base/oc/OcMsoEnvelope.h"

namespace {

class EnvelopeWriter : public OcBinaryWriter {
public:
    void WriteFormatHeader() override {}
    void WriteFormatTrailer() override {}
};

// The minimal envelope of what was read: 144 bytes that parse back with value1 kept.
void WriteAndReread(const OcMsoEnvelope& read) {
    std::vector<uint8_t> bytes(144);
    uint8_t* buffer = bytes.data();
    std::unique_ptr<SsrwOOMemoryStream> out(SsrwOOMemoryStream::Create(buffer, uint32_t(bytes.size())));
    EnvelopeWriter writer;
    writer.WriteMsoEnvelopeData(&read, out.get());
    if (out->Tell() != bytes.size()) __builtin_trap();
    std::unique_ptr<SsrwOOMemoryStream> in(SsrwOOMemoryStream::Create(buffer, uint32_t(bytes.size())));
    OcMsoEnvelope again;
    OcParser parser;
    parser.ParseMsoEnvelope(&again, in.get(), 0, uint32_t(bytes.size()));
    if (!again.present || again.value1 != read.value1 || in->Remaining() != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 0xFFFFFFFFu) return 0;
    // The memory stream reads through a variable holding the buffer's address.
    std::vector<uint8_t> copy(data, data + size);
    uint8_t* buffer = copy.data();
    std::unique_ptr<SsrwOOMemoryStream> stream(SsrwOOMemoryStream::Create(buffer, uint32_t(size)));
    OcMsoEnvelope envelope;
    OcParser parser;
    try {
        parser.ParseMsoEnvelope(&envelope, stream.get(), 0, uint32_t(size));
    } catch (const CsException&) {
        // Not an envelope, a record that cannot be read, or the data ends early.
        return 0;
    }
    WriteAndReread(envelope);
    return 0;
}
