#pragma once

// The sixteen deferred commands (Write Registry, Create Folder, Install Files, ...). They change
// nothing when the script reaches them: the installation database holds one action per command,
// named by the command's header H, and the command switches it on. It queues the package property
// "A<H>" = "TRUE" and, for the parameters it passes, "P<H>_<k>" = the parameter expanded in path
// form (localized first where the parameter is translatable); every queued name and value is also
// appended to the deferred-property list. The installer service carries the actions out at the
// next "Apply Changes".
//
// Besides: Write Registry passes its value name, data and type only when the stored text holds a
// "$" (the package holds the value otherwise); Install Service passes a dependency list "~" as
// "$NULL$"; Advertised File Type passes nothing and fills the file-type list; Install Files,
// Install Assembly, Install ODBC Driver and Create ODBC DSN pass nothing; the shortcut commands
// fill the shortcut list, the application-identity list and the new pin list.
//
// A command without a header raises "Unable to obtain command headers. Please rebuild your
// project.".

#include <string>

namespace setup {

class TCommandCall;
class TCommandHandlers;

void RegisterDeferredCommands(TCommandHandlers& handlers);

// Queues a package property for the next database preparation and appends it to the
// deferred-property list (line breaks as "$NEWLINE$").
void QueuePackageProperty(TCommandCall& call, const std::string& name, const std::string& value);

// The shortcut list's name entry: the first six characters of the name without blanks at their
// ends, "~1|" and the name.
std::string ShortcutNameEntry(const std::string& name);

}  // namespace setup
