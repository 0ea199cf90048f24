// Signatures: the compound-file header, the zip local or end-of-directory header,
// byte-order marks, and otherwise a test for text-like bytes.
#include "shell/app/FileKind.h"

#include <cstring>

namespace lumora::app {
namespace {
bool StartsWith(const uint8_t* b, size_t n, const char* sig, size_t len) {
    return n >= len && std::memcmp(b, sig, len) == 0;
}

// Plain text: no NUL bytes and few control characters other than tab, line feed,
// carriage return, form feed and escape; or UTF-16 without a mark, where every
// other byte is NUL.
bool LooksLikeText(const uint8_t* b, size_t n) {
    size_t nul = 0, control = 0, evenNul = 0, oddNul = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = b[i];
        if (c == 0) {
            ++nul;
            (i % 2 ? oddNul : evenNul)++;
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B) {
            ++control;
        } else if (c == 0x7F) {
            ++control;
        }
    }
    if (nul == 0) return control * 20 <= n;  // at most 5 % control bytes
    size_t half = n / 2;
    bool utf16 = half > 0 && ((oddNul * 10 >= half * 9 && evenNul * 10 <= half) ||
                              (evenNul * 10 >= half * 9 && oddNul * 10 <= half));
    return utf16;
}
}  // namespace

FileKind DetectFileKind(const uint8_t* b, size_t n) {
    if (StartsWith(b, n, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return FileKind::CompoundFile;
    if (StartsWith(b, n, "PK\x03\x04", 4) || StartsWith(b, n, "PK\x05\x06", 4)) return FileKind::ZipPackage;
    if (StartsWith(b, n, "\xEF\xBB\xBF", 3) || StartsWith(b, n, "\xFF\xFE", 2) || StartsWith(b, n, "\xFE\xFF", 2))
        return FileKind::PlainText;
    if (n == 0) return FileKind::PlainText;
    return LooksLikeText(b, n) ? FileKind::PlainText : FileKind::Unknown;
}

const char* FileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::CompoundFile: return "compound file";
        case FileKind::ZipPackage: return "zip package";
        case FileKind::PlainText: return "plain text";
        case FileKind::Unknown: break;
    }
    return "unknown";
}

}  // namespace lumora::app
