#include "test_home.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kHomeVariable[] = "SUMAVEL_TEST_HOME";
const char kToolsVariable[] = "SUMAVEL_FIREBASE_TOOLS";
const char kFirebaseTools[] = "/sumavel/firebase-tools-15.37.0/node_modules/.bin/firebase";

std::string s_made; // the folder this process made, removed at its end

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void removeMade()
{
    if (s_made.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(s_made, ignored);
}

void isolate()
{
    std::string home = env(kHomeVariable);
    if (home.empty() || ::access(home.c_str(), W_OK) != 0) {
        // The accounts emulator that scripts/setup-test-tools installed into
        // the user's cache stays usable from the temporary home.
        if (env(kToolsVariable).empty()) {
            const std::string cache = env("XDG_CACHE_HOME").empty() ? env("HOME") + "/.cache" : env("XDG_CACHE_HOME");
            const std::string tools = cache + kFirebaseTools;
            if (!env("HOME").empty() && ::access(tools.c_str(), X_OK) == 0)
                ::setenv(kToolsVariable, tools.c_str(), 1);
        }
        const std::string base = env("TMPDIR").empty() ? std::string("/tmp") : env("TMPDIR");
        std::string pattern = base + "/sumavel-test-home-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort(); // no test may fall back to the real home folder
        home = pattern;
        s_made = home;
        ::setenv(kHomeVariable, home.c_str(), 1);
        std::atexit(removeMade);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    const std::string runtime = home + "/runtime";
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

// Before main() and before any other object of the program is made.
const bool s_isolated = (isolate(), true);
} // namespace

namespace TestHome {
QString root() { return QString::fromStdString(env(kHomeVariable)); }
} // namespace TestHome
