#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace parlevo::testing {

// A file descriptor connected to address:port, or -1. With a `wait`, connecting and each
// later send or read give up after it.
inline int connectTo(int port, const char* address = "127.0.0.1",
                     std::chrono::seconds wait = std::chrono::seconds(0)) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval limit{static_cast<time_t>(wait.count()), 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address, &peer.sin_addr);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads until the peer closes (or resets) the connection.
inline std::string readToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

// Sends one request and reads until the server closes; empty when nothing listened.
inline std::string exchange(int port, const std::string& request, const char* address = "127.0.0.1",
                            std::chrono::seconds wait = std::chrono::seconds(0)) {
  int fd = connectTo(port, address, wait);
  if (fd < 0) return "";
  (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer = readToEnd(fd);
  close(fd);
  return answer;
}

// The status line's code, or 0.
inline int statusOf(const std::string& answer) {
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}

}  // namespace parlevo::testing
