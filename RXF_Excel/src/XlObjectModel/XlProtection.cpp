// Protection records and property sets: visitor dispatch, the unprotected test
// and the reset to the default last user.
#include "RXF_Excel/src/XlObjectModel/XlProtection.h"

#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"

namespace {
// The last user's name a reset file carries.
constexpr char kDefaultUserName[] = "Harrowmere";
}  // namespace

void XlWriteAccess::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlFileSharing::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlFileSharing2::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlFilePass::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

XlFileProtection& XlFileProtection::operator=(const XlFileProtection& other) {
    if (this == &other) return *this;
    protection = other.protection;
    writeProtected = other.writeProtected;
    readOnlyRecommended = other.readOnlyRecommended;
    verifier = other.verifier;
    reservingUser = other.reservingUser;
    lastUser = other.lastUser;
    return *this;
}

bool XlFileProtection::IsUnprotected() const {
    return protection == 0 && verifier == 0 && !writeProtected && !readOnlyRecommended && reservingUser.length == 0;
}

void XlFileProtection::Reset() {
    protection = 0;
    writeProtected = false;
    readOnlyRecommended = false;
    verifier = 0;
    reservingUser.Clear();
    lastUser.Clear();
    const uint32_t n = uint32_t(std::strlen(kDefaultUserName));
    lastUser.codePage = 1252;  // one byte a character
    lastUser.EnsureCapacity(n + 1, true);
    lastUser.Assign(kDefaultUserName, n);
    lastUser.length = n;
}
