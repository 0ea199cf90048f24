// Protection records and property sets: defaults as the writer needs them, the
// unprotected test that decides whether WRITEPROT and FILESHARING are written,
// and the reset's default last user.
#include <gtest/gtest.h>

#include <string>

#include "RXF_Excel/src/XlObjectModel/XlProtection.h"

TEST(XlProtection, RecordDefaults) {
    XlProtect protect;
    EXPECT_FALSE(protect.GetProtected());
    EXPECT_EQ(protect.RecordNumber(), 0x0012);
    EXPECT_EQ(protect.Length(), 2);
    XlWriteProt writeProt;
    EXPECT_EQ(writeProt.Length(), 0);
    XlWriteAccess access;
    EXPECT_EQ(access.Length(), 112);
    XlFilePass pass(XlHeader(0x002F, 54, 9));
    EXPECT_EQ(pass.encryptionType, 0xFFFF);
    EXPECT_EQ(pass.xorKey, 0xFFFF);
    EXPECT_EQ(pass.xorVerifier, 0xFFFF);
}

TEST(XlProtection, FileSharingLengthAndOwnedName) {
    XlFileSharing sharing;
    EXPECT_EQ(sharing.ComputeLength(), 6);
    auto* name = new XlString();
    name->SetAnsiText("Ann");
    sharing.SetUserName(name);
    EXPECT_EQ(sharing.ComputeLength(), 3 + 3 + 4);
    sharing.SetUserName(name);  // the same string again: kept, not freed
    EXPECT_EQ(sharing.UserName()->CharCount(), 3u);
}

TEST(XlProtection, UnprotectedUntilAnyFieldIsSet) {
    XlFileProtection p;
    EXPECT_TRUE(p.IsUnprotected());
    p.Reset();
    EXPECT_TRUE(p.IsUnprotected());
    ASSERT_EQ(p.lastUser.length, 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.lastUser.data), 10), "Harrowmere");
    p.readOnlyRecommended = true;
    EXPECT_FALSE(p.IsUnprotected());
    XlFileProtection copy(p);
    EXPECT_FALSE(copy.IsUnprotected());
    EXPECT_EQ(copy.lastUser.length, 10u);
    XlDocumentProtection d;
    d.structureProtected = true;
    d.verifier = 0xCC3D;
    d.Reset();
    EXPECT_FALSE(d.structureProtected);
    EXPECT_EQ(d.verifier, 0);
}
