// Name hash, known-name table and registry: the hashes the bindings rely on, the
// table's ordering properties, registry rules and its use from several threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/core/CsException.h"
#include "ooxml/runtime/OxNameHash.h"

using namespace VRN::OfficeOpenXML;

namespace {

uint32_t H(const char16_t* s) { return HashName(s); }

lmstring Wide(const char32_t* s) {
    lmstring out;
    for (; *s; ++s) out.push_back(static_cast<char16_t>(*s));
    return out;
}

}  // namespace

TEST(NameHash, KnownValues) {
    struct Case {
        const char16_t* name;
        uint32_t hash;
    } cases[] = {
        {u"", 0xFFFFF000u},
        {u"formulas", 0x0024842Fu},
        {u"compatLnSpc", 0x003DC766u},
        {u"mc", 0x9BF351B3u},
        {u"AlternateContent", 0x52483B75u},
        {u"Requires", 0x22137674u},
        {u"val", 0x9CC34F99u},
        {u"graphicData", 0xE6B4357Cu},
        {u"relId", 0xE12E39EEu},
        {u"Properties", 2996480354u},
        {u"http://schemas.openxmlformats.org/markup-compatibility/2006", 0x2131CC84u},
        {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships", 0xF3ABED3Bu},
        {u"http://schemas.openxmlformats.org/drawingml/2006/main", 0x615EA884u},
        {u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", 957598245u},
    };
    for (const Case& c : cases) EXPECT_EQ(H(c.name), c.hash) << std::u16string(c.name).size();
}

TEST(NameHash, StopsAtLineFeedAndReportsIt) {
    const char16_t text[] = u"urn:x\nlocal";
    const char16_t* end = nullptr;
    EXPECT_EQ(HashName(text, &end), H(u"urn:x"));
    EXPECT_EQ(end, text + 5);
    size_t consumed = 0;
    EXPECT_EQ(HashName(text, 11, &consumed), H(u"urn:x"));
    EXPECT_EQ(consumed, 5u);
    // Units above 0xFF take part in full.
    EXPECT_NE(H(u"\u0141"), H(u"A"));
}

TEST(KnownNames, TableIsSortedUniqueConsistentAndEndsWithTheEmptyName) {
    const KnownNameEntry* table = KnownNames();
    size_t n = KnownNameCount();
    ASSERT_GT(n, 100u);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(HashName(Wide(table[i].name).c_str()), table[i].hash) << i;
        if (i > 0) EXPECT_LT(table[i - 1].hash, table[i].hash) << i;
        EXPECT_EQ(LookupKnownName(table[i].hash), table[i].name);
    }
    EXPECT_EQ(table[n - 1].hash, kEmptyNameHash);
    EXPECT_EQ(table[n - 1].name[0], U'\0');
    EXPECT_EQ(table[0].hash, 0x0024842Fu);
    EXPECT_EQ(table[1].hash, 0x003DC766u);
}

TEST(KnownNames, LookupFindsNamesTheRuntimeWrites) {
    for (const char16_t* name : {u"mc", u"AlternateContent", u"Choice", u"Fallback", u"Requires", u"val",
                                 u"graphicData", u"vt", u"Properties", u"variant", u"lpwstr"}) {
        const char32_t* found = LookupKnownName(H(name));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Wide(found), lmstring(name));
    }
    EXPECT_EQ(LookupKnownName(H(u"certainlyNotAKnownName")), nullptr);
    EXPECT_EQ(LookupKnownName(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(LookupKnownName(1u), nullptr);
    ASSERT_NE(LookupKnownName(0), nullptr);
    EXPECT_EQ(LookupKnownName(0)[0], U'\0');
}

TEST(NameRegistry, NameForHashFallsBackToRegistryThenEmpty) {
    EXPECT_EQ(NameForHash(0), lmstring());
    EXPECT_EQ(NameForHash(kEmptyNameHash), lmstring());
    EXPECT_EQ(NameForHash(0x9BF351B3u), lmstring(u"mc"));
    lmstring fresh(u"registryFreshName1");
    uint32_t h = H(fresh.c_str());
    EXPECT_EQ(NameForHash(h), lmstring());
    EXPECT_FALSE(IsNameKnown(h));
    EXPECT_EQ(HashAndRegister(fresh), h);
    EXPECT_EQ(NameForHash(h), fresh);
    EXPECT_TRUE(IsNameKnown(h));
}

TEST(NameRegistry, FirstTextStaysAndKnownNamesAreNotRegistered) {
    size_t before = RegisteredNameCount();
    RegisterName(0x9BF351B3u, lmstring(u"other"));
    EXPECT_EQ(RegisteredNameCount(), before);
    EXPECT_EQ(NameForHash(0x9BF351B3u), lmstring(u"mc"));
    RegisterName(0x12345678u, lmstring(u"first"));
    RegisterName(0x12345678u, lmstring(u"second"));
    EXPECT_EQ(NameForHash(0x12345678u), lmstring(u"first"));
    // Only the text before a line feed is registered.
    uint32_t h = HashAndRegister(lmstring(u"beforeLf\nafter"));
    EXPECT_EQ(h, H(u"beforeLf"));
    EXPECT_EQ(NameForHash(h), lmstring(u"beforeLf"));
}

TEST(NameRegistry, RequireNameForHashThrowsForAHashWithoutText) {
    EXPECT_EQ(RequireNameForHash(H(u"val")), lmstring(u"val"));
    EXPECT_EQ(RequireNameForHash(kEmptyNameHash), lmstring());
    try {
        RequireNameForHash(H(u"neverSeenAnywhere42"));
        FAIL() << "no exception";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1);
    }
}

TEST(SplitQualifiedName, OneTwoAndThreeSegments) {
    struct Case {
        const char16_t* text;
        QualifiedNameHash expected;
    } cases[] = {
        {u"local", {kEmptyNameHash, H(u"local"), kEmptyNameHash}},
        {u"urn:u\nlocal", {kEmptyNameHash, H(u"local"), H(u"urn:u")}},
        {u"urn:u\nlocal\np", {H(u"p"), H(u"local"), H(u"urn:u")}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitQualifiedName(c.text), c.expected);
    SplitQualifiedName(u"urn:split-registers\nsplitLocal\nsplitPrefix");
    EXPECT_EQ(NameForHash(H(u"urn:split-registers")), lmstring(u"urn:split-registers"));
    EXPECT_EQ(NameForHash(H(u"splitLocal")), lmstring(u"splitLocal"));
    EXPECT_EQ(NameForHash(H(u"splitPrefix")), lmstring(u"splitPrefix"));
}

// Previews parse on a background thread while the editor parses too: the
// registry must stay consistent under concurrent registration and lookup.
TEST(NameRegistry, ConcurrentRegistrationAndLookupStayConsistent) {
    constexpr int kThreads = 8;
    constexpr int kNames = 3000;
    auto nameOf = [](int t, int i) {
        std::string s = "concurrentName_" + std::to_string(t) + "_" + std::to_string(i);
        return lmstring(s.c_str());
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &nameOf] {
            for (int i = 0; i < kNames; ++i) {
                lmstring name = nameOf(t, i);
                uint32_t h = HashAndRegister(name);
                // Read back a name of another thread as well.
                NameForHash(HashName(nameOf((t + 1) % kThreads, i).c_str()));
                lmstring back = NameForHash(h);
                if (back.empty()) ADD_FAILURE() << "lost name";
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kNames; i += 97) {
            lmstring name = nameOf(t, i);
            lmstring back = NameForHash(HashName(name.c_str()));
            // A colliding hash keeps the first text; these names do not collide.
            EXPECT_EQ(back, name);
        }
    }
}

// Long segments are remembered per thread; many distinct URIs that share slots
// must still each get their own hash.
TEST(SplitQualifiedName, RecentUriMemoryNeverMixesUpUris) {
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 200; ++i) {
            std::string uri = "http://schemas.example.org/ns/" + std::to_string(i * 7919) + "/x";
            lmstring u(uri.c_str());
            lmstring triplet = u + lmstring(u"\nname\np");
            QualifiedNameHash q = SplitQualifiedName(triplet.c_str());
            EXPECT_EQ(q.ns, HashName(u.c_str())) << uri;
            EXPECT_EQ(NameForHash(q.ns), u);
        }
    }
}

TEST(NameRegistry, OverlongNamesAreNotRecordedAndCannotBeWritten) {
    lmstring longName(5000, u'n');
    uint32_t h = HashAndRegister(longName);
    EXPECT_FALSE(IsNameKnown(h));
    EXPECT_THROW(RequireNameForHash(h), CsException);
}
