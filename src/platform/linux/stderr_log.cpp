// Implements Log on standard error and the journal's native datagram socket. Each
// line is written with one call so that lines of different threads never mix.
#include "platform/linux/stderr_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>

namespace parlevo {

namespace {
constexpr const char* kJournalSocket = "/run/systemd/journal/socket";
}

StderrLog::StderrLog() {
  if (access(kJournalSocket, W_OK) == 0) {
    journal_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  }
}

StderrLog::~StderrLog() {
  if (journal_ >= 0) close(journal_);
}

void StderrLog::write(std::string_view line) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string out = std::string(stamp) + " parlevo[" + std::to_string(getpid()) + "] ";
  out.append(line);
  out += '\n';

  std::lock_guard lock(mutex_);
  ssize_t ignored = ::write(STDERR_FILENO, out.data(), out.size());
  (void)ignored;
  if (journal_ < 0) return;
  std::string entry = "SYSLOG_IDENTIFIER=parlevo\nMESSAGE=";
  entry.append(line);
  entry += '\n';
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, kJournalSocket, sizeof address.sun_path - 1);
  sendto(journal_, entry.data(), entry.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
         sizeof address);
}

}  // namespace parlevo
