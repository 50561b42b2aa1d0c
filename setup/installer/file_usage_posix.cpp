/*
 * Finds the processes that use given files by scanning /proc: a process counts when its exe link,
 * or any file path in its maps file, is one of the wanted paths. A process whose link cannot be
 * read gives an empty target, and one whose maps cannot be opened gives no lines. Results are
 * named lines sorted by process id.
 */
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "setup/installer/file_usage.h"

namespace setup::installer {

namespace {

std::string LinkTarget(const std::string& link) {
  char buffer[4096];
  // One byte is held back from the buffer; readlink does not terminate the text, so the returned
  // length builds the string, and -1 or 0 gives an empty one.
  const ssize_t length = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

class TProcFileUsage : public IFileUsage {
public:
  std::vector<std::string> ProgramsUsing(const std::vector<std::string>& paths) override {
    const std::set<std::string> wanted(paths.begin(), paths.end());
    std::vector<std::pair<long, std::string>> users;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return {};
    const long self = static_cast<long>(::getpid());
    while (dirent* entry = ::readdir(proc)) {
      char* end = nullptr;
      const long id = std::strtol(entry->d_name, &end, 10);
      // Only entries whose whole name is a number are processes, and the scanning process itself
      // is skipped.
      if (end == entry->d_name || *end != '\0' || id == self) continue;
      const std::string folder = std::string("/proc/") + entry->d_name + "/";
      const std::string program = LinkTarget(folder + "exe");
      bool uses = wanted.count(program) != 0;
      if (!uses) {
        std::ifstream maps(folder + "maps");
        std::string line;
        while (!uses && std::getline(maps, line)) {
          const std::size_t slash = line.find('/');
          // The path of a maps line starts at its first slash, after the address, permission,
          // offset, device and inode columns; anonymous mappings have no slash.
          uses = slash != std::string::npos && wanted.count(line.substr(slash)) != 0;
        }
      }
      if (uses) {
        const std::size_t slash = program.find_last_of('/');
        // The name is the last part of the program path, or the process id when the exe link gave
        // nothing.
        users.emplace_back(id, program.empty() ? std::string(entry->d_name) : program.substr(slash + 1));
      }
    }
    ::closedir(proc);
    // Sorting the (id, name) pairs gives process-id order.
    std::sort(users.begin(), users.end());
    std::vector<std::string> lines;
    for (const auto& [id, name] : users) lines.push_back(name + " (process " + std::to_string(id) + ")");
    return lines;
  }
};

}  // namespace

std::unique_ptr<IFileUsage> CreateSystemFileUsage() { return std::make_unique<TProcFileUsage>(); }

}  // namespace setup::installer
