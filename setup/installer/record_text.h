// Lines of tab-separated fields, as the journal and the manifest store them. Tabs, line breaks
// and backslashes inside a field are written as "\t", "\n", "\r" and "\\".
#pragma once

#include <string>
#include <vector>

namespace setup::installer {

// The fields joined by tabs, ended by "\n".
std::string RecordLine(const std::vector<std::string>& fields);

// The records of `text`, one per line; a last line without its "\n" (cut off when the writer was
// stopped half-way) is left out.
std::vector<std::vector<std::string>> ParseRecords(const std::string& text);

}  // namespace setup::installer
