#pragma once
// Owns one connected socket; destroying the stream closes it.

#include "lang/Object.h"
#include "net/InetSocket.h"

namespace net {

class InetStream : public lang::Object {
public:
    InetStream() = default;
    ~InetStream() override;

    InetSocket& socket() { return m_socket; }

private:
    InetSocket m_socket;
};

} // namespace net
