// The zip library's file functions over the engines' file operations: one table
// that opens files by path, one that works on an engine file handle already open.
// Every archive this layer opens passes one of them, so no zip access bypasses FileOps.
#pragma once

#include <minizip/ioapi.h>
#include <minizip/unzip.h>

// Opens files by path through FileOps_fopen; the opaque pointer is unused.
void FillEngineFileFunctions(zlib_filefunc64_def* table);

// Works on `handle` (an engine file handle): open answers the handle itself and
// close leaves it open for its owner.
void FillHandleFileFunctions(zlib_filefunc64_def* table, void* handle);

// Writing tables that keep failures sticky. The zip library frees part of its
// entry state only on its success paths, so a write or seek that fails is
// recorded here and reported to the library as done; the caller checks `failed`
// after each library call and abandons the archive. `handle` is the engine file
// handle of the handle variant (unused by the path variant).
struct ZipWriteStatus {
    void* handle = nullptr;
    bool failed = false;
};
void FillCheckedEngineFileFunctions(zlib_filefunc64_def* table, ZipWriteStatus* status);
void FillCheckedHandleFileFunctions(zlib_filefunc64_def* table, ZipWriteStatus* status);

// A zip read handle over an open engine file handle; throws 27648 when the file
// does not open as a zip archive.
unzFile OpenZipOverHandle(void* handle);
