// Test helper: a compound file rewritten whole by our writer, every storage
// (with its class id) and stream copied, some streams optionally replaced.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/cfb/SsrwOO.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace cfbcopy {

using Bytes = std::vector<uint8_t>;
// Stream path ("WordDocument", "ObjectPool/_1234/Ole") -> content.
using Streams = std::map<std::string, Bytes>;

struct File {
    File(const std::string& path, const char* mode) : h(FileOps_fopen(path.c_str(), mode)) {}
    ~File() {
        if (h) FileOps_fclose(h);
    }
    void* h;
};

inline Bytes ReadWholeStream(SsrwOOStorage& storage, SsrwOOStatInfo& stat) {
    std::unique_ptr<SsrwOOStorageStream> in(storage.OpenStream(stat.GetNameUtf16()));
    Bytes bytes(stat.GetSize());
    uint32_t got = static_cast<uint32_t>(bytes.size());
    if (got) in->Read(bytes.data(), got);
    bytes.resize(got);
    in->Close(false);
    return bytes;
}

// Writes every storage and stream of `source` into a new compound file at
// `target`, taking the content of the streams named in `replaced` from there;
// storages are walked with a stack of their own and closed innermost first.
// Answers how many of the replaced streams were found.
inline size_t CopyCompoundFile(const std::string& source, const std::string& target, const Streams& replaced = {}) {
    File in(source, "rb"), out(target, "w+b");
    if (!in.h || !out.h) {
        ADD_FAILURE() << "cannot open " << source << " or " << target;
        return 0;
    }
    SsrwOORootStorage from;
    SsrwOORootStorage to;
    from.Open(in.h, SSRW_READ);
    to.Create(out.h);
    {
        std::unique_ptr<SsrwOOStatInfo> rootStat(from.GetStat());
        SsrwClsid clsid;
        rootStat->GetClassId(&clsid);
        to.SetClass(clsid);
    }
    std::vector<std::unique_ptr<SsrwOOStorage>> opened;
    struct Pending {
        SsrwOOStorage* from;
        SsrwOOStorage* to;
        std::string prefix;
    };
    std::vector<Pending> pending = {{&from, &to, ""}};
    size_t used = 0;
    while (!pending.empty()) {
        Pending p = pending.back();
        pending.pop_back();
        int32_t count = 0;
        std::unique_ptr<SsrwOOStatInfo[]> children(p.from->Enumerate(count));
        for (int32_t i = 0; i < count; ++i) {
            SsrwOOStatInfo& child = children[i];
            const std::string name = p.prefix + child.GetName();
            if (child.IsStream()) {
                auto found = replaced.find(name);
                Bytes bytes = found != replaced.end() ? found->second : ReadWholeStream(*p.from, child);
                if (found != replaced.end()) ++used;
                else EXPECT_EQ(bytes.size(), child.GetSize()) << name;
                std::unique_ptr<SsrwOOStorageStream> s(p.to->CreateStream(child.GetNameUtf16()));
                uint32_t put = static_cast<uint32_t>(bytes.size());
                if (put) s->Write(bytes.data(), put);
                EXPECT_EQ(put, bytes.size()) << name;
                EXPECT_EQ(s->Close(false), 0) << name;
                continue;
            }
            opened.emplace_back(p.from->OpenStorage(child.GetNameUtf16()));
            SsrwOOStorage* read = opened.back().get();
            opened.emplace_back(p.to->CreateStorage(child.GetNameUtf16()));
            SsrwOOStorage* written = opened.back().get();
            SsrwClsid clsid;
            child.GetClassId(&clsid);
            written->SetClass(clsid);
            pending.push_back({read, written, name + "/"});
        }
    }
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->Close(false);
    to.Close(false);
    from.Close(false);
    return used;
}

}  // namespace cfbcopy
