// The engine log. Nothing is written while no log file is set; a host that wants
// a log opens a file through the engine file functions and stores the handle in
// ChLogFile (ChLogOpen/ChLogClose do that).
#pragma once

#include <cstddef>
#include <cstdint>

enum ChLogType : uint32_t {
    ChLogAssert = 1,
    ChLogError = 2,
    ChLogWarning = 4,
    ChLogMessageType = 8,
};

// Categories the engines pass to enable their entries.
constexpr uint32_t ChLogCategoryWord = 1;
constexpr uint32_t ChLogCategoryDrawing = 8;

// The open log file (an engine file handle), or null.
extern void* ChLogFile;

void ChLogMessage(const char* message, uint32_t category, uint32_t type, const char* sourceFile, int32_t sourceLine);
void ChLogTimeStamp(char* buffer, size_t size);
void ChLogWriteTimeStamp(void* file);

// Opens path for appending and makes it the log; closes a log opened before.
bool ChLogOpen(const char* path);
void ChLogClose();
