/*
 * Fills the global VersionValues from the build's version and the program file's name. Each call
 * resets all ten values first, so LegalTrademarks and Comments stay empty.
 */
#include "scrivet/engine/version_information.h"

#include "scrivet/engine/application_global.h"
#include "scrivet/engine/file_util_lib.h"
#include "scrivet/trace/data_module_debug.h"

#ifndef SCRIVET_ENGINE_VERSION
#error "SCRIVET_ENGINE_VERSION must be defined by the build (the project version)"
#endif

namespace scrivet {

TVersionValues VersionValues;

const char* CompiledVersion() { return SCRIVET_ENGINE_VERSION; }

void FileVersionInformation(const std::string& programFile) {
  DataModule_Debug().TraceBegin("VersionInformation.FileVersionInformation");
  VersionValues = TVersionValues{};
  std::string version = CompiledVersion();
  VersionValues.CompanyName = CompanyName;
  VersionValues.FileDescription = "Scrivet text file tool";
  VersionValues.FileVersion = version;
  // InternalName and OriginalFilename both take only the file name part of `programFile`.
  VersionValues.InternalName = ExtractFileName(programFile);
  VersionValues.LegalCopyright = std::string("Copyright (C) ") + CompanyName;
  VersionValues.OriginalFilename = ExtractFileName(programFile);
  VersionValues.ProductName = ApplicationName;
  VersionValues.ProductVersion = version;
  DataModule_Debug().TraceEnd();
}

}  // namespace scrivet
