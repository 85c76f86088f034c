#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace parlevo::testing {

// A port on 127.0.0.1 that nothing listens on now: the kernel's pick for a socket that
// is closed again at once.
inline int freeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace parlevo::testing
