#include "net/NameResolver.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace net {

namespace {

// Shared between the caller and the helper thread; whichever lets go last
// frees it, so a caller that gave up never leaves the helper writing into
// freed memory.
struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<SocketAddress> addresses;
};

} // namespace

NameResolver::Outcome NameResolver::resolve(const Lookup& lookup, const std::string& host, const std::string& service,
                                            int timeoutMillis, std::vector<SocketAddress>& addresses) {
    auto pending = std::make_shared<Pending>();
    std::thread helper;
    try {
        helper = std::thread([pending, lookup, host, service] {
            std::vector<SocketAddress> found;
            try {
                found = lookup(host, service);
            } catch (...) {
                found.clear();
            }
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->addresses = std::move(found);
            pending->finished = true;
            pending->done.notify_all();
        });
    } catch (const std::system_error&) {
        // No thread to spare: the name stays unresolved rather than risk
        // blocking without a limit.
        return Outcome::Unknown;
    }
    helper.detach();

    std::unique_lock<std::mutex> lock(pending->mutex);
    auto limit = std::chrono::milliseconds(timeoutMillis < 0 ? 0 : timeoutMillis);
    if (!pending->done.wait_for(lock, limit, [&] { return pending->finished; }))
        return Outcome::TimedOut;
    addresses = std::move(pending->addresses);
    return addresses.empty() ? Outcome::Unknown : Outcome::Resolved;
}

} // namespace net
