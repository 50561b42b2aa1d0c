// The end of the ELF image inside an executable or shared object file: where data appended to the
// file (a setup payload, a language file) begins.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace setup {

class IEnvironment;

// The largest end offset of the ELF header, the program header table, the file contents of every
// segment, the contents of every section (except SHT_NOBITS) and the section header table.
// Nothing when the file cannot be read or is not a well-formed 32- or 64-bit ELF file.
std::optional<std::uint64_t> ElfImageEnd(IEnvironment& environment, const std::string& path);
// The same for a whole file held in memory.
std::optional<std::uint64_t> ElfImageEndOfBytes(std::string_view image);
}  // namespace setup
