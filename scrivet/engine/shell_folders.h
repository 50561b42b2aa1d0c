#pragma once
// The shell's special folders, by their Windows identifiers, mapped onto the XDG base directories.
#include <string>

namespace scrivet {

inline constexpr int CSIDL_PERSONAL = 5;
inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_LOCAL_APPDATA = 28;
inline constexpr int CSIDL_COMMON_APPDATA = 35;

class ISpecialFolders {
 public:
  virtual ~ISpecialFolders();
  // The folder's path without trailing "/", or "" when there is none.
  virtual std::string Path(int folderId) const = 0;
};

// CSIDL_LOCAL_APPDATA and CSIDL_APPDATA: $XDG_CONFIG_HOME, else $HOME/.config.
// CSIDL_COMMON_APPDATA: /var/lib. CSIDL_PERSONAL: $HOME. Anything else: "".
class TXdgSpecialFolders : public ISpecialFolders {
 public:
  std::string Path(int folderId) const override;
};

}  // namespace scrivet
