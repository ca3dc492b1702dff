#include "framework/StartupConfig.h"

namespace framework {

// One function-local instance, built on the first call and shared by all callers.
StartupConfig& startupConfig() {
    static StartupConfig config;
    return config;
}

} // namespace framework
