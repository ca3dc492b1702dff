// The system resolver behind NameResolver: getaddrinfo.

#include "net/NameResolver.h"

#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace net {

// Returns a lookup function that resolves a host and service with getaddrinfo, asking for stream
// sockets of any address family. Each result's family, socket type, protocol and raw address bytes
// are copied into a SocketAddress. A failed lookup yields an empty vector, and the result list is
// freed before the copies are returned.
NameResolver::Lookup NameResolver::system() {
    return [](const std::string& host, const std::string& service) {
        addrinfo hints;
        std::memset(&hints, 0, sizeof(hints));
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* results = nullptr;
        std::vector<SocketAddress> addresses;
        if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &results) != 0)
            return addresses;
        for (addrinfo* ai = results; ai; ai = ai->ai_next) {
            SocketAddress a;
            a.family = ai->ai_family;
            a.type = ai->ai_socktype;
            a.protocol = ai->ai_protocol;
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(ai->ai_addr);
            // The address is kept as ai_addrlen raw sockaddr bytes, so IPv4 and IPv6 forms share
            // one field.
            a.address.assign(bytes, bytes + ai->ai_addrlen);
            addresses.push_back(std::move(a));
        }
        ::freeaddrinfo(results);
        return addresses;
    };
}

} // namespace net
