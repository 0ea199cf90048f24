// libFuzzer target of the property-set reader: the bytes are one property-set
// stream, read as each of the three known sets, laid out again and read back.
// The seed corpus in fuzz/corpus/propset_reader/ replays as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/cfb/SsrwPropSet.h"

namespace {

void ReadLayOutAndReread(const uint8_t* data, size_t size, const SsrwFormatId& id) {
    SsrwPropSection section;
    section.formatId = id;
    SsrwResult r = SsrwParsePropertySection(data, size, id, &section);
    if (r != SSRW_OK && r != SSRW_END_OF_STREAM) return;
    // Whatever was read is of a type the layout writes, and its layout reads back whole.
    std::vector<uint8_t> bytes;
    if (SsrwSerializePropertySets(&section, nullptr, &bytes) != SSRW_OK) __builtin_trap();
    SsrwPropSection again;
    again.formatId = id;
    if (SsrwParsePropertySection(bytes.data(), bytes.size(), id, &again) != SSRW_OK) __builtin_trap();
    if (again.count != section.count || again.dictCount != section.dictCount) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadLayOutAndReread(data, size, kSsrwSummaryInformation);
    ReadLayOutAndReread(data, size, kSsrwDocumentSummaryInformation);
    ReadLayOutAndReread(data, size, kSsrwUserDefinedProperties);
    return 0;
}
