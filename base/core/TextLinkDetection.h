// Web addresses, e-mail addresses and telephone numbers found in plain text, as
// link items with UTF-16 positions; the spreadsheet and the word processor turn
// them into tappable links. Matching runs through ChRegex on a UTF-8 copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/lmstring.h"

class CsString;

namespace VRN {
namespace TextUtils {

// A link found in a text. Items are always held by shared pointers made for their
// own class, so the destructor need not be virtual.
class LinkItemBase {
public:
    LinkItemBase() = default;
    LinkItemBase(int32_t f, int32_t l, lmstring t) : first(f), last(l), text(std::move(t)) {}
    virtual int Kind() const { return -1; }

    int32_t first = 0;  // UTF-16 index of the link's first unit
    int32_t last = -1;  // UTF-16 index of its last unit
    lmstring text;      // its units as they stand in the text
};

class LinkItemURL : public LinkItemBase {
public:
    using LinkItemBase::LinkItemBase;
    int Kind() const override { return 0; }
};
class LinkItemURLHttps : public LinkItemBase {
public:
    using LinkItemBase::LinkItemBase;
    int Kind() const override { return 1; }
};
class LinkItemURLFtp : public LinkItemBase {
public:
    using LinkItemBase::LinkItemBase;
    int Kind() const override { return 2; }
};
class LinkItemEmail : public LinkItemBase {
public:
    using LinkItemBase::LinkItemBase;
    int Kind() const override { return 3; }
};
class LinkItemPhone : public LinkItemBase {
public:
    using LinkItemBase::LinkItemBase;
    int Kind() const override { return 4; }
};

using LinkItemList = std::vector<std::shared_ptr<LinkItemBase>>;

// Appends the links of text to links (which is not cleared): all web addresses
// in text order, then secure web, file transfer, e-mail and telephone links.
// Links of different kinds may overlap. An attempt that reaches the matching
// limits (ChRegexLimits) yields no link and the scan goes on after its start;
// after kLinkScanLimitHits such attempts of one kind, the rest of the text yields
// no link of that kind. The other kinds are scanned as usual.
void DetectLinks(const lmstring& text, LinkItemList& links);
void DetectLinks(const CsString& text, LinkItemList& links);

// One entry of the link-pattern table.
struct LinkPattern {
    using Factory = std::shared_ptr<LinkItemBase> (*)(int32_t first, int32_t last, const lmstring& text);
    Factory factory;
    std::string core;
    std::string allowedBefore;
    std::string allowedAfter;
    std::string allowedAfterThenBlank;  // empty in every entry
};
// The table in scanning order, and the full pattern of an entry.
const std::vector<LinkPattern>& LinkPatterns();
std::string FullLinkPattern(const LinkPattern& pattern);

// "[" characters "]", or "" for no characters.
std::string CharClassBracket(const std::string& characters);
// UTF-8 to one code point per element and back; what cannot be converted
// becomes '?'.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
// The number of UTF-16 units that the count bytes of valid UTF-8 from offset
// hold; the range is cut at the end of the text.
size_t Utf8ToUtf16Length(std::string_view utf8, size_t offset, size_t count);

}  // namespace TextUtils
}  // namespace VRN
