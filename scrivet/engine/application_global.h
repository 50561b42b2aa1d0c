#pragma once
// ApplicationGlobal: the program-wide folder values, set once by start-up
// (TDataModule_ApplicationStartup) and read-only afterwards. Every folder ends with "/".
#include <string>

namespace scrivet {

// The product name: application title, About box, second folder level of the data folders.
inline constexpr char ApplicationName[] = "Scrivet";
// The company folder level of the data folders.
inline constexpr char CompanyName[] = "Corvale PC Services";

extern std::string ApplicationPath;    // folder of the running program file
extern std::string CommonDataPath;     // data folder for all users
extern std::string ConfigurationPath;  // the user's configuration folder
extern std::string HelpPath;           // ApplicationPath + "HELP/"

}  // namespace scrivet
