#include "facebook/persisted_token.h"

#include <atomic>
#include <chrono>
#include <utility>
#include <variant>
#include <vector>

#include "facebook/persisted_token_keys.h"
#include "platform/credential_store.h"
#include "platform/defaults_store.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

// The token's key predates the others' pattern; older installations kept the text
// under it in the defaults store.
using persisted_token_keys::kToken;

constexpr const char* kNotKept =
    "could not keep the access token in the credential store; it is kept for this run only";
// How long the process's exit waits for a write under way.
constexpr std::chrono::seconds kExitLimit{2};

// A token with the application id it was obtained for.
struct Entry {
  FacebookAuthenticationToken token;
  std::optional<std::string> appId;

  bool operator==(const Entry&) const = default;
  // Entries written before the id was kept have none and serve every application.
  bool belongsTo(const std::optional<std::string>& id) const { return !appId || appId == id; }
};

// Store queue.
void removeStoredEntries() {
  platform().credentials->remove(kToken);
  DefaultsStore& defaults = *platform().defaults;
  defaults.removeObjectForKey(kToken);
  defaults.removeObjectForKey(persisted_token_keys::kExpiry);
  defaults.removeObjectForKey(persisted_token_keys::kPermissions);
  defaults.removeObjectForKey(persisted_token_keys::kApplicationId);
}

// Store queue.
void writeDefaults(const Entry& entry) {
  DefaultsStore& defaults = *platform().defaults;
  defaults.removeObjectForKey(kToken);
  std::optional<DefaultsValue> expiry;
  if (entry.token.expiry()) expiry = *entry.token.expiry();
  defaults.setObject(expiry, persisted_token_keys::kExpiry);
  std::optional<DefaultsValue> permissions;
  if (entry.token.permissions()) permissions = *entry.token.permissions();
  defaults.setObject(permissions, persisted_token_keys::kPermissions);
  std::optional<DefaultsValue> appId;
  if (entry.appId) appId = *entry.appId;
  defaults.setObject(appId, persisted_token_keys::kApplicationId);
}

// Store queue: the whole write of one token; true when the keyring kept it.
bool storeEntry(const Entry& entry) {
  if (!platform().credentials->store(kToken, entry.token.authenticationToken())) {
    // Never leave entries that a later run would pair with an older token.
    removeStoredEntries();
    return false;
  }
  writeDefaults(entry);
  return true;
}

}  // namespace

struct PersistedToken::State : std::enable_shared_from_this<State> {
  // What the stores held when this object last read or wrote them: writing the same
  // token again is skipped, so a cached login costs no store round trips.
  std::optional<Entry> lastStored;
  // The token in hand: the one being written, or the one the store could not keep.
  std::optional<Entry> keptForThisRun;
  // The latest write, until it answers or a removal comes after it.
  std::optional<Entry> writing;
  // Counts the writes and removals handed to the store queue, which runs them in order:
  // a write that a later one has overtaken before it started is passed over, and only
  // the latest one's answer counts. Every write is queued at once, so the exit's wait
  // for the store queue covers them all.
  std::atomic<unsigned> latest{0};
  // Work handed to the store queue that has not answered yet: the stores may not
  // show it, so reads take the token in hand.
  int queued = 0;
  // What the last read answered, for that application id, until this object writes or
  // removes: only this process writes its entries.
  struct Read {
    std::optional<std::string> appId;
    std::optional<FacebookAuthenticationToken> token;
  };
  std::optional<Read> lastAnswer;

  // Runs `work` on the store queue, telling it whether later work was handed over
  // before it started, and then, unless later work was handed over by its answer,
  // `then` with that answer on the main queue.
  void onStoreQueue(std::function<bool(bool overtaken)> work,
                    std::function<void(State&, bool)> then) {
    ++queued;
    const unsigned turn = ++latest;
    platform().storeQueue->run(
        [self = shared_from_this(), work = std::move(work), then = std::move(then), turn] {
          const bool answer = work(self->latest != turn);
          platform().mainQueue->post([self, then, answer, turn] {
            --self->queued;
            if (self->latest == turn) then(*self, answer);
          });
        });
  }

  void start(Entry entry) {
    writing = entry;
    onStoreQueue(
        // Overtaken, it leaves the stores to the later token.
        [entry = std::move(entry)](bool overtaken) { return overtaken || storeEntry(entry); },
        [](State& state, bool stored) { state.settle(stored); });
  }

  void settle(bool stored) {
    Entry written = std::move(*writing);
    writing.reset();
    if (!stored) {
      logLine(kNotKept);
      return;
    }
    keptForThisRun.reset();
    lastStored = std::move(written);
  }
};

PersistedToken::PersistedToken() : state_(std::make_shared<State>()) {
  // A game may quit as soon as it has heard of its token, before the stores hold it.
  platform().storeQueue->finishAtExit(kExitLimit, [] { logLine(kNotKept); });
}

void PersistedToken::write(const FacebookAuthenticationToken& token,
                           const std::optional<std::string>& appId) {
  State& state = *state_;
  state.lastAnswer.reset();
  Entry entry{token, appId};
  if (state.writing ? state.writing == entry : state.lastStored == entry) return;
  state.lastStored.reset();
  state.keptForThisRun = entry;
  state.start(std::move(entry));
}

std::optional<FacebookAuthenticationToken> PersistedToken::read(
    const std::optional<std::string>& appId) {
  std::optional<FacebookAuthenticationToken> token = readStores(appId);
  // No token while the defaults name one: the keyring may have been locked or slow, so
  // the next login asks it again.
  if (!token && platform().defaults->stringForKey(persisted_token_keys::kPermissions)) {
    state_->lastAnswer.reset();
  } else {
    state_->lastAnswer = State::Read{appId, token};
  }
  return token;
}

std::optional<FacebookAuthenticationToken> PersistedToken::lastRead(
    const std::optional<std::string>& appId) {
  if (const auto& last = state_->lastAnswer; last && last->appId == appId) return last->token;
  return read(appId);
}

std::optional<FacebookAuthenticationToken> PersistedToken::readStores(
    const std::optional<std::string>& appId) {
  State& state = *state_;
  auto kept = [&]() -> std::optional<FacebookAuthenticationToken> {
    if (!state.keptForThisRun || !state.keptForThisRun->belongsTo(appId)) return std::nullopt;
    return state.keptForThisRun->token;
  };
  if (state.queued > 0) return kept();
  state.lastStored.reset();
  DefaultsStore& defaults = *platform().defaults;
  std::optional<std::string> text = platform().credentials->lookup(kToken);
  // A text from the older defaults entry must be written again, into the right store.
  bool storedAsWritten = text.has_value();
  if (!text) text = defaults.stringForKey(kToken);
  std::optional<std::string> permissions =
      defaults.stringForKey(persisted_token_keys::kPermissions);
  if (!text || !permissions) return kept();
  Entry entry{FacebookAuthenticationToken(std::move(*text), 0, std::move(permissions)),
              defaults.stringForKey(persisted_token_keys::kApplicationId)};
  if (!entry.belongsTo(appId)) return kept();
  // The stored moment comes back as it was. An entry that is not a date is never
  // written by us: treat the token as expired rather than as never expiring.
  if (auto expiry = defaults.objectForKey(persisted_token_keys::kExpiry)) {
    if (auto* moment = std::get_if<std::chrono::system_clock::time_point>(&*expiry)) {
      entry.token.setExpiry(*moment);
    } else {
      entry.token.setExpiry(std::chrono::system_clock::time_point::min());
      storedAsWritten = false;
    }
  }
  if (storedAsWritten) state.lastStored = entry;
  return entry.token;
}

void PersistedToken::remove() {
  State& state = *state_;
  state.lastAnswer.reset();
  state.lastStored.reset();
  state.keptForThisRun.reset();
  state.writing.reset();
  state.onStoreQueue(
      [](bool) {
        removeStoredEntries();
        return true;
      },
      [](State&, bool) {});
}

}  // namespace parlevo
