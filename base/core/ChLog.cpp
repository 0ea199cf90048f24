// Log entries: time stamp, optional source position, nine-character tag, message.
#include "base/core/ChLog.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/LM_FileOperations/LM_FileOperations.h"

void* ChLogFile = nullptr;

namespace {
void Put(const char* text, size_t n) {
    if (n) FileOps_fwrite(text, 1, n, ChLogFile);
}
void Put(const char* text) { Put(text, std::strlen(text)); }

const char* TagOf(uint32_t type) {
    switch (type) {
        case ChLogAssert: return "ASSERT:  ";
        case ChLogError: return "ERROR:   ";
        case ChLogWarning: return "WARNING: ";
        default: return "MESSAGE: ";
    }
}
}  // namespace

void ChLogTimeStamp(char* buffer, size_t size) {
    if (!buffer || size < 1) return;
    std::time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    std::snprintf(buffer, size, "%02d/%02d/%04d-%02d:%02d:%02d; ", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec);
}

void ChLogWriteTimeStamp(void* file) {
    char stamp[22];
    ChLogTimeStamp(stamp, sizeof stamp);
    FileOps_fwrite(stamp, 1, std::strlen(stamp), file);
}

void ChLogMessage(const char* message, uint32_t category, uint32_t type, const char* sourceFile, int32_t sourceLine) {
    if (!ChLogFile) return;
    if (!(type & ChLogAssert) && (category == 0 || type == 0)) return;
    ChLogWriteTimeStamp(ChLogFile);
    if (sourceFile) {
        Put(sourceFile);
        char line[32];
        int n = std::snprintf(line, sizeof line, "(%ld):\n", static_cast<long>(sourceLine));
        Put(line, static_cast<size_t>(n));
    }
    Put(TagOf(type));
    if (message) Put(message);
    Put("\n");
    FileOps_fflush(ChLogFile);
}

bool ChLogOpen(const char* path) {
    ChLogClose();
    ChLogFile = FileOps_fopen(path, "ab");
    return ChLogFile != nullptr;
}

void ChLogClose() {
    if (ChLogFile) FileOps_fclose(ChLogFile);
    ChLogFile = nullptr;
}
