// What the registry store needs of the system besides SQLite: its hive files with the right
// permissions, and who the process runs as.
#pragma once

#include <string>

namespace setup {

// Makes `path` ready for SQLite. Writable: creates the missing folders and the file itself, so
// that a shared hive (the machine hive) is readable by everybody (file 0644, new folders 0755)
// whatever the umask, and any other hive is private (0600). Read-only: checks that the file can
// be read. False with `error` set when it cannot.
bool PrepareHiveFile(const std::string& path, bool writable, bool shared, std::string& error);

// The real user id as text, for "user-<uid>.db".
std::string CurrentUserIdText();
// Whether the process runs with administrator rights (effective user id 0).
bool ProcessIsAdministrator();

}  // namespace setup
