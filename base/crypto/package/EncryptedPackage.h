// Encrypted OOXML packages and the probes the OOXML filters make before opening a
// file: signature and extension checks, part lookup, decryption of a package
// held in a compound file into a private temporary file, and single attributes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/core/lmstring.h"

// Results and thrown codes of package decryption and package probes.
namespace EncryptedPackageCode {
constexpr int DecryptedStandard = 1;     // AES-128 package decrypted
constexpr int DecryptedRc4 = 0;          // RC4 package decrypted; also a Standard header not handled (nothing done)
constexpr int WrongPasswordRc4 = -1;     // RC4 password wrong, or the default password failed an empty one
constexpr int WrongPassword = -2;        // Standard password wrong
constexpr int CannotWrite = -4;          // short write of the decrypted copy; no parser buffer
constexpr int BadPart = -20;             // a part shorter than its entry says, or malformed XML
constexpr int NotEncryptedPackage = -46; // a stream missing (thrown), or a Standard key size other than 128
// Agile encryption (EncryptionInfo 4.4, an XML descriptor) is not supported: the
// file is fine and the password may be right, so the interface says so instead
// of asking for the password again.
constexpr int AgileNotSupported = -47;
constexpr int ShortEncryptionInfo = 19;  // EncryptionInfo (or a size in it) ends before what it declares
constexpr int AttributeNotFound = -1;
constexpr int AttributeTooLong = -9;
}  // namespace EncryptedPackageCode

// Reads n bytes from the start of the file. 1 when fewer were read; 0 otherwise,
// and 0 when the file cannot be opened (the buffer is then untouched).
int ReadFileHeaderBytes(const char* path, uint8_t* buffer, size_t n);
// True when n is below 4 or the bytes do not start with a zip local-header signature.
bool IsNotZipSignature(const uint8_t* bytes, size_t n);
// Case-folded (each byte OR 0x20) comparison of NUL-terminated strings: the
// difference of the first differing folded bytes, 0 when equal, -1 when a ends
// first, 1 when b ends first.
int CompareNoCase(const char* a, const char* b);
// Whether the compound file in the engine handle has both "EncryptionInfo" and
// "EncryptedPackage" at its root. The handle stays open; an open failure throws
// the compound-file library's code.
bool IsEncryptedPackageFile(void* fileHandle);
// 1 when the zip at path has the part, 0 when the file cannot be opened; a missing
// part throws the zip layer's 27649.
int PackageContainsPart(const char* path, const lmstring& partName);

// Decrypts the package in the compound file behind fileHandle. On success the
// caller's handle is closed and replaced by a handle, open for reading, on a new
// owner-only temporary file that holds the plain package; close that handle with
// CloseDecryptedPackageFile, which removes the file. Results: see
// EncryptedPackageCode. On any failure the caller's handle is unchanged and no
// temporary file is left behind.
int DecryptPackageFile(void*& fileHandle, const lmstring& password);
// Closes an engine handle; when DecryptPackageFile made it, its temporary file is
// removed too. The handle becomes null.
void CloseDecryptedPackageFile(void*& fileHandle);
// The path of the temporary file behind a handle DecryptPackageFile made; empty
// for any other handle.
lmstring DecryptedPackagePath(void* fileHandle);

// Looks for the first element named elementName (with its prefix, as written)
// that has attribute attributeName and copies the value into output (capacity
// units). 0 found, capacity set to the length; -1 not found or the part is empty;
// -9 longer than the capacity (the first capacity units copied). Throws -20 for a
// short or malformed part and the zip layer's 27649 for a missing one.
int ReadPackageXmlAttribute(void* fileHandle, const lmstring& partName, const char16_t* elementName,
                            const char16_t* attributeName, char16_t* output, uint32_t& capacity);
