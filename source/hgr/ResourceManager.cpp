#include "hgr/ResourceManager.h"

#include "hgr/DefaultResourceManager.h"

namespace hgr {

namespace {

// The process-wide holder: the one manager, shared by everything that loads
// scene resources. Main thread only.
lang::Ptr<ResourceManager>& holder() {
    static lang::Ptr<ResourceManager> manager;
    return manager;
}

} // namespace

ResourceManager* ResourceManager::current(gr::Context* context) {
    if (!holder())
        holder() = new DefaultResourceManager(context);
    return holder().get();
}

ResourceManager* ResourceManager::installed() { return holder().get(); }

void ResourceManager::install(ResourceManager* manager) { holder() = manager; }

} // namespace hgr
