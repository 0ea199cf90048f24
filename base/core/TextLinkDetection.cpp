// The link-pattern table, its patterns compiled once per process, and the scan
// that maps UTF-8 match offsets back to UTF-16 positions.
#include "base/core/TextLinkDetection.h"

#include <climits>

#include "base/core/ChRegex.h"
#include "base/core/CsString.h"
#include "base/core/PlatformString.h"

#include <utf8.h>

namespace VRN {
namespace TextUtils {
namespace {

template <class Item>
std::shared_ptr<LinkItemBase> MakeItem(int32_t first, int32_t last, const lmstring& text) {
    return std::make_shared<Item>(first, last, text);
}

const std::string kAddressTail =
    R"(((?:([\p{L}\p{M}\p{Nd}\-\_]+\.)+((\p{L}{2,6})|(\p{L}{2,6}((/[\p{L}\p{M}\p{Nd}:#%/;$()~_\-=\\.&!\+|]*)|((/[\p{L}\p{M}\p{Nd}:#%/;$()~_\-=\\.&!\+|]*)*\?[\p{L}\p{M}\p{Nd}:#%;$\(\)~_\-=\\.&!\+|]*)))))|(?:([1-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])(\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])){3})((/[\p{L}\p{M}\p{Nd}:#%/;$()~_\?\-=\\.&!\+|]*)|(\?[\p{L}\p{M}\p{Nd}:#%/;$\(\)~_\-=\\.&!\+|]*))?))";
const std::string kIpv4 =
    R"((?:([1-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])(\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])){3}))";
const std::string kLocal = R"((?:\p{L}([\p{L}\p{M}\p{Nd}\-\.\_]+)))";
const std::string kHost = R"(((?:([\p{L}\p{M}\p{Nd}\-\_]+\.)+\p{L}{2,6})|)" + kIpv4 + ")";
const std::string kAddress = kLocal + "@" + kHost;
const std::string kAddresses = "((" + kAddress + ", *)*)" + kAddress;
const std::string kField = R"((?:(?i)cc=))" + kAddresses + R"(|(?:(?i)bcc=))" + kAddresses +
                           R"(|(?:(?i)subject=)([^&]|&[a-zA-Z]{2,4};)+|(?:(?i)body=)([^&]|&[a-zA-Z]{2,4};)+)";
const std::string kEmail =
    R"((?:(?i)mailto:)?)" + kAddresses + R"((?:\?(?:)" + kField + R"()(?:\&()" + kField + R"())*)?)";
const std::string kPhone =
    R"((?:(?i)tel:)?(?:(?:\+(?:\p{Nd}[-\p{Z}]?){1,3}\((?:\p{Nd}[-\p{Z}]?){1,5}\p{Nd}\)[-\p{Z}]?(?:\p{Nd}[-\p{Z}]?){1,6}\p{Nd})|(?:\+(?:\p{Nd}[-\p{Z}.]?){10,15}\p{Nd})|(?:\+1[-\p{Z}.][2-9]\p{Nd}{2}[-\p{Z}.][2-9]\p{Nd}{2}[-\p{Z}.]\p{Nd}{4})|(?:\(\p{Nd}{3}\)\p{Z}\p{Nd}{3}[-\p{Z}]\p{Nd}{4})|(?:\p{Nd}{3}([-.\p{Z}])\p{Nd}{3}\2\p{Nd}{4})|(?:\p{Nd}{10})|(?:\p{Nd}{3}[-.\p{Z}]\p{Nd}{4})|(?:\p{Nd}{2}\p{Z}\p{Nd}{2}-?\p{Nd}\p{Z}\p{Nd}{2})))";

struct CompiledPattern {
    LinkPattern::Factory factory;
    std::unique_ptr<ChRegex> regex;
    std::unique_ptr<ChRegex> anchored;  // the same, matching only at the start offset
    std::unique_ptr<ChRegex> before;    // the characters that may stand right before a link
};

const std::vector<CompiledPattern>& CompiledPatterns() {
    static const std::vector<CompiledPattern> compiled = [] {
        std::vector<CompiledPattern> out;
        for (const LinkPattern& p : LinkPatterns())
            out.push_back({p.factory, std::make_unique<ChRegex>(FullLinkPattern(p), ChRegex::kUtf8),
                           std::make_unique<ChRegex>(FullLinkPattern(p), ChRegex::kUtf8 | ChRegex::kAnchoredPattern),
                           std::make_unique<ChRegex>(CharClassBracket(p.allowedBefore), ChRegex::kUtf8)});
        return out;
    }();
    return compiled;
}

size_t NextCharacter(std::string_view utf8, size_t i) {
    if (i >= utf8.size()) return utf8.size() + 1;
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// One kind over the whole text. Each search runs on the text after the last link
// found, so "^" matches there again. A search that reaches the matching limits
// has given up at some start position at or after q that it does not tell; the
// starts from q are then tried one by one (only the positions that can open a
// link: q and each character that may stand before one), so that the start that
// gave up is passed over and the scan goes on after it.
void FindLinksOfKind(const CompiledPattern& pattern, const std::string& utf8, const lmstring& text,
                     LinkItemList& links) {
    if (!pattern.regex->IsValid() || !pattern.anchored->IsValid() || !pattern.before->IsValid()) return;
    size_t b = 0;  // bytes consumed
    size_t u = 0;  // UTF-16 units consumed
    size_t q = 0;  // where the next search starts, in bytes after b
    uint32_t limitHits = 0;
    ChRegexMatch match, candidate;
    while (b <= utf8.size()) {
        std::string_view rest(utf8.data() + b, utf8.size() - b);
        ChRegexResult result = pattern.regex->Match(rest, q, match, ChRegex::kSubjectIsValidUtf8);
        if (result == ChRegexResult::LimitHit) {
            if (++limitHits > ChRegexLimits::kLinkScanLimitHits) return;
            size_t p = q;
            for (;;) {
                result = pattern.anchored->Match(rest, p, match, ChRegex::kSubjectIsValidUtf8);
                if (result != ChRegexResult::NoMatch) break;
                if (pattern.before->Match(rest, NextCharacter(rest, p), candidate, ChRegex::kSubjectIsValidUtf8) !=
                    ChRegexResult::Match)
                    return;
                p = candidate.groups[0].begin;
            }
            if (result == ChRegexResult::LimitHit) {
                q = NextCharacter(rest, p);
                if (q > rest.size()) return;
                continue;
            }
        }
        if (result != ChRegexResult::Match) return;
        const ChRegexMatch::Group& core = match.groups[1];
        if (!core.Matched()) return;
        size_t o = core.begin, n = core.Length();
        size_t first = u + (o ? Utf8ToUtf16Length(utf8, b, o) : 0);
        size_t l = Utf8ToUtf16Length(utf8, b + o, n);
        if (l == 0 || first + l > text.size()) return;  // an empty core would not move on
        links.push_back(pattern.factory(static_cast<int32_t>(first), static_cast<int32_t>(first + l - 1),
                                        lmstring(text.substr(first, l))));
        b += o + n;
        u = first + l;
        q = 0;
    }
}

}  // namespace

const std::vector<LinkPattern>& LinkPatterns() {
    static const std::vector<LinkPattern> patterns = {
        {MakeItem<LinkItemURL>, R"((?:(?:(?i)http://)|(?:(?i)(?:www|home)\.)))" + kAddressTail, R"(\p{Z},;)",
         R"(\p{Z},)", ""},
        {MakeItem<LinkItemURLHttps>, R"((?i)https://)" + kAddressTail, R"(\p{Z},;)", R"(\p{Z},)", ""},
        {MakeItem<LinkItemURLFtp>, R"((?i)ftp://)" + kAddressTail, R"(\p{Z},;)", R"(\p{Z},)", ""},
        {MakeItem<LinkItemEmail>, kEmail, R"(\p{Z},;:)", R"(\p{Z},;)", ""},
        {MakeItem<LinkItemPhone>, kPhone, R"(\p{Z},;.)", R"(\p{Z},;.)", ""},
    };
    return patterns;
}

std::string FullLinkPattern(const LinkPattern& p) {
    return "(?:^|" + CharClassBracket(p.allowedBefore) + ")(" + p.core + ")(?:$|" +
           CharClassBracket(p.allowedAfter) + "|" + CharClassBracket(p.allowedAfterThenBlank) + R"((?:\p{Z}|$)))";
}

std::string CharClassBracket(const std::string& characters) {
    return characters.empty() ? std::string() : "[" + characters + "]";
}

std::wstring Utf8ToWide(std::string_view utf8) { return StlWideStringFromPlatformString(utf8); }

std::string WideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) {
        auto cp = static_cast<uint32_t>(c);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            out.push_back('?');
        else
            utf8::unchecked::append(cp, std::back_inserter(out));
    }
    return out;
}

size_t Utf8ToUtf16Length(std::string_view utf8, size_t offset, size_t count) {
    if (offset >= utf8.size()) return 0;
    size_t end = count > utf8.size() - offset ? utf8.size() : offset + count;
    size_t units = 0;
    for (size_t i = offset; i < end; ++i) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) == 0x80) continue;  // continuation byte
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

void DetectLinks(const lmstring& text, LinkItemList& links) {
    if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX)) return;
    // Broken surrogates become '?': one byte for one unit, so positions hold.
    const std::string utf8 = PlatformStringFromLmstring(text);
    for (const CompiledPattern& pattern : CompiledPatterns()) FindLinksOfKind(pattern, utf8, text, links);
}

void DetectLinks(const CsString& text, LinkItemList& links) {
    const char16_t* units = text.GetBuffer();
    if (!units) return;
    DetectLinks(lmstring(units, text.GetCount()), links);
}

}  // namespace TextUtils
}  // namespace VRN
