// The application's folders (home, documents, inbox, application support, caches,
// temporary), all under one root so a test can give every run a folder of its own.
#pragma once

#include <string>

namespace platform::foundation {

class Paths {
public:
    // The root; by default $LUMORA_HOME, else $HOME/.local/share/lumora, else a
    // per-user folder in /tmp.
    static std::string root();
    static void setRoot(const std::string& root);

    static std::string home();                // the root itself
    static std::string documents();           // home/Documents
    static std::string inbox();               // home/Documents/Inbox
    static std::string applicationSupport();  // home/Library/Application Support
    static std::string caches();              // home/Library/Caches
    // home/tmp, created on first use with owner-only permissions.
    static std::string temporary();
};

}  // namespace platform::foundation
