// A context whose images draw nothing, so loaders and drawing run without a device.
#pragma once

#include "gr/Context.h"

namespace game_fuzz {

gr::Context* context();

} // namespace game_fuzz
