// Signatures: the compound-file header, the zip local or end-of-directory header,
// byte-order marks, and otherwise a test for text-like bytes.
#include "shell/app/FileKind.h"

#include <cstring>

namespace lumora::app {
namespace {
bool StartsWith(const uint8_t* b, size_t n, const char* sig, size_t len) {
    return n >= len && std::memcmp(b, sig, len) == 0;
}

// Valid UTF-8 up to the end of the sample (a sequence cut by the sample's end
// counts as valid).
bool IsUtf8(const uint8_t* b, size_t n) {
    size_t i = 0;
    while (i < n) {
        uint8_t c = b[i];
        size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (extra == 9 || (extra == 1 && c < 0xC2) || (extra == 3 && c > 0xF4)) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if (i + k >= n) return true;
            if ((b[i + k] & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

// Plain text: few control bytes (tab, line feed, carriage return, form feed and
// escape do not count), or somewhat more when the bytes are valid UTF-8; or
// UTF-16 without a mark, where every other byte is NUL.
bool LooksLikeText(const uint8_t* b, size_t n) {
    size_t control = 0, evenNul = 0, oddNul = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = b[i];
        if (c == 0) (i % 2 ? oddNul : evenNul)++;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B) || c == 0x7F) ++control;
    }
    size_t half = n / 2;
    if (half > 0 && ((oddNul * 10 >= half * 9 && evenNul * 10 <= half) ||
                     (evenNul * 10 >= half * 9 && oddNul * 10 <= half)))
        return true;
    if (control * 20 <= n) return true;
    return control * 100 <= n * 15 && IsUtf8(b, n);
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
