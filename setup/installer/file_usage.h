// Which running programs use files that an installer call is about to replace or remove.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace setup::installer {

class IFileUsage {
public:
  virtual ~IFileUsage() = default;
  // One line per program that runs one of `paths` or has it mapped: "<program> (process <id>)",
  // in process-id order; empty when none does or nothing can be told.
  virtual std::vector<std::string> ProgramsUsing(const std::vector<std::string>& paths) = 0;
};

// Looks at every process's program and mapped files (/proc/<id>/exe and /proc/<id>/maps) that
// this user may see.
std::unique_ptr<IFileUsage> CreateSystemFileUsage();

}  // namespace setup::installer
