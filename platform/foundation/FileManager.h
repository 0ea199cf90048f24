// File-system queries and changes on UTF-8 paths: what exists, attributes,
// copy, move, replace, folders and owner-only temporary files.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace platform::foundation {

enum class ItemKind { None, File, Directory };

struct ItemAttributes {
    uint64_t size = 0;
    std::time_t creation = 0;      // birth time where the file system keeps one, else the modification time
    std::time_t modification = 0;
};

namespace FileManager {
ItemKind kind(const std::string& path);
std::optional<ItemAttributes> attributes(const std::string& path);
// Removes a file, or a folder with its contents.
bool removeItem(const std::string& path);
// Copy and move never overwrite: they fail when the destination exists.
bool copyFile(const std::string& source, const std::string& destination);
bool moveItem(const std::string& source, const std::string& destination);
// Renames source over destination in one step (same file system).
bool replaceItem(const std::string& source, const std::string& destination);
bool createDirectory(const std::string& path, bool withParents);
// Folders are created readable and writable by their owner only.
// Creates a new empty file, readable and writable by its owner only, with a
// unique name starting with prefix in folder; answers its path, or "" on failure.
std::string makeTemporaryFile(const std::string& folder, const std::string& prefix);
}  // namespace FileManager

// Breaks a time into local calendar fields.
struct CalendarFields {
    int second, minute, hour, day, month /* 1-12 */, year;
};
CalendarFields localCalendarFields(std::time_t t);

}  // namespace platform::foundation
