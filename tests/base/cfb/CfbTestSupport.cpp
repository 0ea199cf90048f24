// Writing and reading whole trees of storages and streams for the tests.
#include "CfbTestSupport.h"

namespace cfbtest {

namespace {
SsrwResult Descend(SsrwStorage* root, const std::string& dirPath, std::map<std::string, SsrwStorage*>& open,
                   SsrwStorage** out) {
    if (dirPath.empty()) {
        *out = root;
        return SSRW_OK;
    }
    auto it = open.find(dirPath);
    if (it != open.end()) {
        *out = it->second;
        return SSRW_OK;
    }
    size_t slash = dirPath.rfind('/');
    std::string parentPath = slash == std::string::npos ? "" : dirPath.substr(0, slash);
    std::string name = slash == std::string::npos ? dirPath : dirPath.substr(slash + 1);
    SsrwStorage* parent = nullptr;
    SsrwResult r = Descend(root, parentPath, open, &parent);
    if (r) return r;
    SsrwStorage* created = nullptr;
    if ((r = SsrwCreateStorage(parent, W(name).c_str(), &created))) return r;
    open[dirPath] = created;
    *out = created;
    return SSRW_OK;
}
}  // namespace

SsrwResult WriteTree(const std::string& path, const Tree& tree) {
    void* h = FileOps_fopen(path.c_str(), "w+b");
    if (!h) return SSRW_IO;
    SsrwFile* file = nullptr;
    SsrwResult r = SsrwCreateFile(h, SSRW_WRITE, 0, &file);
    if (r) {
        FileOps_fclose(h);
        return r;
    }
    SsrwStorage* root = nullptr;
    SsrwGetRootStorage(file, &root);
    std::map<std::string, SsrwStorage*> open;
    for (const auto& [p, bytes] : tree) {
        if (r) break;
        if (!p.empty() && p.back() == '/') {
            SsrwStorage* s = nullptr;
            r = Descend(root, p.substr(0, p.size() - 1), open, &s);
            continue;
        }
        size_t slash = p.rfind('/');
        SsrwStorage* parent = nullptr;
        r = Descend(root, slash == std::string::npos ? "" : p.substr(0, slash), open, &parent);
        if (r) break;
        SsrwStream* st = nullptr;
        r = SsrwCreateStream(parent, W(slash == std::string::npos ? p : p.substr(slash + 1)).c_str(), &st);
        if (r) break;
        uint32_t n = uint32_t(bytes.size());
        r = SsrwStreamWrite(st, bytes.data(), &n);
        SsrwResult c = SsrwCloseStream(&st);
        if (!r) r = c;
    }
    SsrwResult c = SsrwCloseFile(&file);
    if (!r) r = c;
    FileOps_fclose(h);
    return r;
}

SsrwResult ReadTreeOf(SsrwFile* file, Tree* tree) {
    SsrwStorage* root = nullptr;
    SsrwResult r = SsrwGetRootStorage(file, &root);
    if (r) return r;
    struct P {
        SsrwStorage* s;
        std::string path;
    };
    std::vector<P> stack{{root, ""}};
    while (!stack.empty()) {
        P p = stack.back();
        stack.pop_back();
        SsrwStat* list = nullptr;
        int32_t count = 0;
        if ((r = SsrwStorageEnumerate(p.s, &list, &count))) return r;
        for (int32_t i = 0; i < count && !r; ++i) {
            std::string name;
            for (const wchar_t* c = list[i].name; *c; ++c) name.push_back(char(*c));
            std::string full = p.path + name;
            if (list[i].isStream) {
                SsrwStream* st = nullptr;
                if ((r = SsrwOpenStream(p.s, list[i].name, &st))) break;
                std::vector<uint8_t> bytes(size_t(list[i].size));
                uint32_t n = uint32_t(bytes.size());
                if (n) r = SsrwStreamRead(st, bytes.data(), &n);
                if (!r && n != bytes.size()) r = SSRW_END_OF_STREAM;
                SsrwCloseStream(&st);
                (*tree)[full] = bytes;
            } else {
                SsrwStorage* child = nullptr;
                if ((r = SsrwOpenStorage(p.s, list[i].name, &child))) break;
                (*tree)[full + "/"];
                stack.push_back({child, full + "/"});
            }
        }
        if (list) SsrwFreeStatArray(&list, count);
        if (r) return r;
    }
    return SSRW_OK;
}

SsrwResult ReadTree(const std::string& path, Tree* tree) {
    void* h = FileOps_fopen(path.c_str(), "rb");
    if (!h) return SSRW_IO;
    SsrwFile* file = nullptr;
    SsrwResult r = SsrwOpenFile(h, SSRW_READ, &file);
    if (!r) {
        r = ReadTreeOf(file, tree);
        SsrwCloseFile(&file);
    }
    FileOps_fclose(h);
    return r;
}

}  // namespace cfbtest
