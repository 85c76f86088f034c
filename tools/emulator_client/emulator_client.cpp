/*
 * Polls for the port number a freshly started emulator writes to a file, then speaks one-shot
 * HTTP/1.1 to that port over a loopback socket. The two functions share no state: the caller
 * carries the port from the wait to the calls, so a 0 from the wait has to be handled before a
 * call is made.
 */
#include "emulator_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

namespace parlevo::emulator {

int awaitPort(const std::string& portFile, pid_t& child, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int port = 0;
    // Reopened on each round, so a file that is missing or still empty just means another try.
    std::ifstream in(portFile);
    if (in >> port && port > 0) return port;
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      // With -1 the caller has no process left to signal or wait for. On a time-out `child` keeps
      // its pid, and stopping it is still the caller's job.
      child = -1;
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

std::string control(int port, const std::string& method, const std::string& target,
                    const std::string& body) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("no socket for the emulator's control API");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("cannot reach the emulator's control API");
  }
  std::string request = method + " " + target +
                        " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nConnection: close\r\nContent-Type: application/json\r\n"
                        "Content-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
  for (size_t sent = 0; sent < request.size();) {
    ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string response;
  char buffer[65536];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    response.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  size_t split = response.find("\r\n\r\n");
  // "HTTP/1.1 200" is 12 characters; a shorter or empty response compares unequal and so throws
  // too.
  if (response.compare(0, 12, "HTTP/1.1 200") != 0 || split == std::string::npos) {
    throw std::runtime_error("the emulator refused " + method + " " + target + ": " +
                             response.substr(0, response.find("\r\n")));
  }
  return response.substr(split + 4);
}

}  // namespace parlevo::emulator
