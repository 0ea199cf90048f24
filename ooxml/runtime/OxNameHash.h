// Element, attribute, prefix and namespace names as 32-bit hashes: the hash, the
// compiled table of known names, the registry of names met while reading, and the
// splitting of the tokenizer's qualified names. Reader and writer states use these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/core/lmstring.h"

namespace VRN::OfficeOpenXML {

// Hash of the empty name; an absent prefix or namespace carries it. 0 means "no name".
constexpr uint32_t kEmptyNameHash = 0xFFFFF000u;

// Prefix, local name and namespace URI of one element or attribute name.
struct QualifiedNameHash {
    uint32_t prefix = kEmptyNameHash;
    uint32_t local = kEmptyNameHash;
    uint32_t ns = kEmptyNameHash;

    bool operator==(const QualifiedNameHash&) const = default;
};

struct KnownNameEntry {
    uint32_t hash;
    const char32_t* name;  // one UTF-16 unit per character, NUL-terminated
};

// Hashes the units from `units` up to (not including) the first NUL or line feed;
// `end` receives the position of that terminating unit when not null.
uint32_t HashName(const char16_t* units, const char16_t** end = nullptr);
// Hashes exactly `length` units, stopping early at a NUL or line feed.
uint32_t HashName(const char16_t* units, size_t length, size_t* consumed);

// The compiled table, sorted by hash, the empty name last.
const KnownNameEntry* KnownNames();
size_t KnownNameCount();

// The table's name for `hash`, or null. Hash 0 answers the empty name.
const char32_t* LookupKnownName(uint32_t hash);

// The text of a hash: the table's, else the registry's, else "" (also for 0).
lmstring NameForHash(uint32_t hash);
// Whether NameForHash(hash) would find a text: 0, the empty name, a known or a
// registered name.
bool IsNameKnown(uint32_t hash);
// NameForHash for writing: a hash without text throws CsException 1 instead of
// giving an empty name, so no element or attribute is ever written nameless.
lmstring RequireNameForHash(uint32_t hash);

// Records `name` for `hash` when the hash is neither in the table nor registered.
void RegisterName(uint32_t hash, const lmstring& name);
// Hashes `name` (up to a line feed) and registers that text; returns the hash.
uint32_t HashAndRegister(const lmstring& name);
// Splits expat's "uri\nlocal\nprefix" triplet (or "uri\nlocal", or "local"),
// registering every segment.
QualifiedNameHash SplitQualifiedName(const char16_t* text);

// Number of names in the registry (for tests and diagnostics).
size_t RegisteredNameCount();

}  // namespace VRN::OfficeOpenXML
