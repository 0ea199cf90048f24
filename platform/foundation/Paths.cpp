// Folder layout of the application under its root.
#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::foundation {
namespace {
std::mutex g_mutex;
std::string g_root;

std::string DefaultRoot() {
    if (const char* env = std::getenv("LUMORA_HOME"); env && *env) return env;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/lumora";
    return "/tmp/lumora-" + std::to_string(getuid());
}
}  // namespace

std::string Paths::root() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_root.empty()) g_root = DefaultRoot();
    return g_root;
}

void Paths::setRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_root = root;
}

std::string Paths::home() { return root(); }
std::string Paths::documents() { return root() + "/Documents"; }
std::string Paths::inbox() { return documents() + "/Inbox"; }
std::string Paths::applicationSupport() { return root() + "/Library/Application Support"; }
std::string Paths::caches() { return root() + "/Library/Caches"; }

std::string Paths::temporary() {
    std::string r = root();
    std::string tmp = r + "/tmp";
    // Create the chain with owner-only rights: temporary files may hold
    // decrypted document content.
    std::string partial;
    for (size_t i = 0; i <= tmp.size(); ++i) {
        if (i == tmp.size() || (tmp[i] == '/' && i > 0)) {
            partial = tmp.substr(0, i);
            mkdir(partial.c_str(), 0700);
        }
    }
    return tmp;
}

}  // namespace platform::foundation
