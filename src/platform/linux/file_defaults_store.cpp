// Implements DefaultsStore as "<config>/<app>/defaults.json": a JSON object whose
// entries are {"type":"string","value":TEXT} or {"type":"date","nanoseconds":N}
// (N since the epoch, an exact integer). Entries of other forms are kept as found
// but not reported. Replaced through a temporary file in the same folder, synced
// and renamed, so a crash leaves either the old file or the new one. Does not watch
// the file for changes made by other processes.
#include "platform/linux/file_defaults_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/app_paths.h"
#include "support/log_line.h"
#include "support/path.h"

namespace parlevo {

namespace {

constexpr const char* kFileName = "defaults.json";

using Clock = std::chrono::system_clock;

nlohmann::json encode(const DefaultsValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return {{"type", "string"}, {"value", *text}};
  }
  auto since = std::get<Clock::time_point>(value).time_since_epoch();
  auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return {{"type", "date"}, {"nanoseconds", nanoseconds}};
}

std::optional<DefaultsValue> decode(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto type = entry.find("type");
  if (type == entry.end() || !type->is_string()) return std::nullopt;
  if (*type == "string") {
    auto value = entry.find("value");
    if (value == entry.end() || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
  }
  if (*type == "date") {
    auto value = entry.find("nanoseconds");
    if (value == entry.end() || !value->is_number_integer()) return std::nullopt;
    std::chrono::nanoseconds since(value->get<std::int64_t>());
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since));
  }
  return std::nullopt;
}

bool readWhole(int fd, std::string& out) {
  char buffer[16384];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool writeWhole(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Creates the folder and any missing parents, private to the user as XDG asks.
bool makeFolders(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash))) {
    return false;
  }
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

void syncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::optional<DefaultsValue> FileDefaultsStore::objectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  nlohmann::json& all = entries();
  auto it = all.find(key);
  if (it == all.end()) return std::nullopt;
  return decode(*it);
}

void FileDefaultsStore::setObject(const std::optional<DefaultsValue>& value,
                                  const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!value) {
    erase(key);
    return;
  }
  entries()[key] = encode(*value);
  save();
}

void FileDefaultsStore::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  erase(key);
}

void FileDefaultsStore::erase(const std::string& key) {
  if (entries().erase(key) > 0) save();
}

nlohmann::json& FileDefaultsStore::entries() {
  if (!entries_) load();
  return *entries_;
}

void FileDefaultsStore::load() {
  folder_ = configDirectory();
  entries_ = nlohmann::json::object();
  std::string path = appendPathComponent(folder_, kFileName);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return;
  std::string text;
  bool read = fd >= 0 && readWhole(fd, text);
  if (fd >= 0) close(fd);
  if (!read) {
    // The file may be fine (too many open files, a passing I/O error): a save would
    // replace the user's settings with this run's few.
    readOnly_ = true;
    logLine("defaults file could not be read; it is left as it is and nothing is saved this run");
    return;
  }
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_object()) {
    entries_ = std::move(parsed);
    return;
  }
  // Kept beside, not deleted: the user may want it back.
  logLine("defaults file unreadable; set aside and starting empty");
  std::string aside = path + ".corrupt";
  std::rename(path.c_str(), aside.c_str());
}

void FileDefaultsStore::save() {
  if (readOnly_) return;
  std::string text = entries_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string path = appendPathComponent(folder_, kFileName);
  std::string temporary = path + ".XXXXXX";
  bool saved = false;
  if (makeFolders(folder_)) {
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0) {
      saved = writeWhole(fd, text) && fsync(fd) == 0;
      saved = close(fd) == 0 && saved;
      saved = saved && std::rename(temporary.c_str(), path.c_str()) == 0;
      if (saved) {
        syncFolder(folder_);
      } else {
        unlink(temporary.c_str());
      }
    }
  }
  if (!saved) logLine("defaults file could not be written; the change is kept for this run only");
}

}  // namespace parlevo
