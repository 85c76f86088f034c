#pragma once

#include <string>

namespace parlevo {

// Folders that hold a user's logins. Any thread.

// Makes the folder (and missing parents) readable by the user alone: the folder and
// every folder below it 0700, every file in them 0600, whatever an earlier version
// left. False when it cannot be made.
bool makePrivateFolder(const std::string& path);

// The same, emptied first as far as it can be.
bool makeEmptyPrivateFolder(const std::string& path);

// Creates an empty private file when there is none, so that a program that fills it
// later (SQLite, which gives its journals the same mode) keeps it private.
bool makePrivateFile(const std::string& path);

}  // namespace parlevo
