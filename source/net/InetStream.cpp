/*
 * Closes the owned socket when the stream is destroyed.
 */
#include "net/InetStream.h"

namespace net {

InetStream::~InetStream() { m_socket.close(); }

} // namespace net
