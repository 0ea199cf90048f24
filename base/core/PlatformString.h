// Conversions between the engines' lmstring and the platform layer's string,
// which is UTF-8 in a std::string, and 32-bit wide strings of code points.
// Each keeps the failure rule of the conversion it stands for: a failed
// conversion to lmstring gives the empty string, one to the platform string
// gives std::nullopt, and characters that cannot be carried become '?'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/core/lmstring.h"

// UTF-8 to UTF-16 units; empty or invalid UTF-8 gives the empty lmstring.
lmstring LmstringFromPlatformString(std::string_view platformString);
// UTF-16 units to UTF-8; a unit of a broken surrogate pair becomes '?'.
std::string PlatformStringFromLmstring(const lmstring& s);

// The platform string as a plain 8-bit UTF-8 string: bytes that are not UTF-8
// become '?'.
std::string StlStringFromPlatformString(std::string_view platformString);
// An 8-bit string read as UTF-8 up to its first NUL; invalid UTF-8 gives nullopt.
std::optional<std::string> PlatformStringFromStlString(std::string_view s);

// One code point per element (surrogate pairs combined); what cannot be
// converted becomes '?'.
std::u32string StlWstringFromPlatformString(std::string_view platformString);
std::wstring StlWideStringFromPlatformString(std::string_view platformString);
// Code points to the platform string; a surrogate or a value above U+10FFFF
// gives nullopt, an empty string the empty string.
std::optional<std::string> PlatformStringFromStlWstring(std::u32string_view s);
std::optional<std::string> PlatformStringFromStlWstring(std::wstring_view s);

// The same, straight between lmstring and code points: broken surrogates become
// '?', and invalid code points give the empty lmstring.
std::u32string StlWstringFromLmstring(const lmstring& s);
lmstring LmstringFromStlWstring(std::u32string_view s);
