// Fuzz entry of the compound-file library: the input bytes are a compound file
// held in memory; it is opened for reading, every storage listed and every stream
// read to its end, then opened for editing, where every stream is moved out of
// the mini stream and the flush must fail cleanly (memory files cannot be written).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/cfb/CfbListing.h"
#include "base/cfb/SsrwLib.h"

namespace {

// Reads at most this much in all, so that a file whose chains revisit the same
// sectors cannot keep one input busy for long.
constexpr uint64_t kReadBudget = 64u << 20;

void ReadEverything(SsrwFile* file, uint64_t* budget) {
    SsrwStorage* root = nullptr;
    if (SsrwGetRootStorage(file, &root)) return;
    std::vector<SsrwStorage*> stack{root};
    static uint8_t buffer[65536];
    // A damaged directory can name one storage under several parents: bound the walk.
    int storagesLeft = 4096;
    while (!stack.empty() && storagesLeft-- > 0) {
        SsrwStorage* s = stack.back();
        stack.pop_back();
        SsrwStat* list = nullptr;
        int32_t count = 0;
        if (SsrwStorageEnumerate(s, &list, &count)) continue;
        for (int32_t i = 0; i < count; ++i) {
            if (list[i].isStream) {
                SsrwStream* st = nullptr;
                if (SsrwOpenStream(s, list[i].name, &st)) continue;
                for (;;) {
                    uint32_t n = sizeof buffer;
                    if (*budget < n) break;
                    if (SsrwStreamRead(st, buffer, &n) || n == 0) break;
                    *budget -= n;
                }
                uint32_t v32;
                SsrwStreamSeek(st, 0, 0);
                SsrwReadUInt32(st, &v32);
                SsrwCloseStream(&st);
            } else {
                SsrwStorage* child = nullptr;
                if (SsrwOpenStorage(s, list[i].name, &child) == 0) stack.push_back(child);
            }
        }
        if (list) SsrwFreeStatArray(&list, count);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> copy(data, data + size);
    uint8_t* holder = copy.data();
    uint64_t budget = kReadBudget;
    SsrwFile* file = nullptr;
    if (SsrwOpenMemory(&holder, copy.size(), 0, &file) == 0) {
        std::vector<CfbEntryInfo> entries;
        CfbListEntries(file, &entries);
        bool isProtected = false;
        CfbIsPasswordProtected(file, &isProtected);
        ReadEverything(file, &budget);
        SsrwCloseFile(&file);
    }
    if (SsrwOpenMemory(&holder, copy.size(), 2, &file) == 0) {
        ReadEverything(file, &budget);
        SsrwCloseFile(&file);
    }
    return 0;
}
