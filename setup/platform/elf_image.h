// The end of the ELF image inside an executable or shared object file: where data appended to the
// file (a setup payload, a language file) begins.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace setup {

class IEnvironment;

// The largest end offset of the ELF header, the program header table, the file contents of every
// segment, the contents of every section (except SHT_NOBITS) and the section header table.
// Nothing when the file cannot be read or is not a well-formed 32- or 64-bit ELF file.
std::optional<std::uint64_t> ElfImageEnd(IEnvironment& environment, const std::string& path);
// The same through the system's own environment, for the tools that have no environment of their
// own.
std::optional<std::uint64_t> ElfImageEnd(const std::string& path);

}  // namespace setup
