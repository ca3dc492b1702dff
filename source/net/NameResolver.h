#pragma once
// Host name look-up with a time limit. The system resolver may block far
// longer than a request is allowed to take (several name servers, each tried
// with retries), so the look-up runs on a helper thread and the caller stops
// waiting when its time is up.

#include <functional>
#include <string>
#include <vector>

namespace net {

// One address to try: what creating and connecting a socket need.
struct SocketAddress {
    int family = 0;
    int type = 0;
    int protocol = 0;
    std::vector<unsigned char> address; // the platform's socket address bytes
};

class NameResolver {
public:
    // Looks up host for service (a port number as text) and returns the
    // addresses in the order to try them, empty when the name is unknown. May
    // block for any time; it runs on a helper thread, so it must not touch
    // state the caller could destroy in the meantime.
    using Lookup = std::function<std::vector<SocketAddress>(const std::string& host, const std::string& service)>;

    // The platform's resolver: stream sockets, any address family.
    static Lookup system();

    enum class Outcome { Resolved, Unknown, TimedOut };

    // Runs lookup on a helper thread and waits for it at most timeoutMillis.
    // A look-up that throws counts as Unknown. After TimedOut the helper
    // thread finishes on its own and its answer is dropped.
    static Outcome resolve(const Lookup& lookup, const std::string& host, const std::string& service, int timeoutMillis,
                           std::vector<SocketAddress>& addresses);
};

} // namespace net
