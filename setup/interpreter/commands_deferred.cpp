/*
 * Handlers for commands whose work the installer service does later, during Apply Changes. Each
 * handler switches its action on by queuing "A<header>" = "TRUE" and passes chosen parameters as
 * "P<header>_<k>". QueuePackageProperty records every property both in this run's package
 * preparation and, as a name line then a value line, in the engine cache's deferred-property list.
 * Some handlers also add to the context's file-type, shortcut, identity, pin and secret-property
 * lists, which Apply, RunDriver and the product registration read. Install Files, Install Assembly
 * and Install ODBC Driver check the offline media before switching their action on.
 */
#include "setup/interpreter/commands_deferred.h"

#include <cctype>

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/number_text.h"
#include "setup/platform/environment.h"
#include "setup/runtime/engine_cache.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

namespace {

// Trims spaces only; tabs and other whitespace stay.
std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return text.substr(first, last - first);
}

// Parameter k, translated while a language is active when it is translatable, not expanded.
std::string LocalizedRaw(const TCommandCall& call, int k) {
  // The raw, unexpanded parameter text, which stays untranslated unless LocalizeNumber is non-zero
  // and LANGUAGE is set.
  const std::string raw = call.Raw(k);
  const TCommandId id = call.Context().Script.Command(call.Index()).FId;
  const int number = CommandSchema(id).LocalizeNumber(k);
  if (number == 0 || call.Variables().GetValue("LANGUAGE").empty()) return raw;
  return call.Context().Script.LocalizeParameter(raw, call.Context().Script.Command(call.Index()).FIdentity,
                                                 number);
}

// The value a command passes for its parameter k: translated, expanded, in path form.
std::string PassedValue(const TCommandCall& call, int k) {
  // Translation comes before ExpandPath, so variables inside the translated text are still
  // expanded.
  return call.Variables().ExpandPath(LocalizedRaw(call, k));
}

// Switches the command's action on; returns its header.
std::string Activate(TCommandCall& call) {
  const std::string header = call.Context().Script.RequireCommandHeader(call.Index());
  QueuePackageProperty(call, "A" + header, "TRUE");
  return header;
}

void Pass(TCommandCall& call, const std::string& header, int k, const std::string& value) {
  QueuePackageProperty(call, "P" + header + "_" + std::to_string(k), value);
}

// Switches the action on and passes the parameters, the k-th passed one being parameters[k - 1].
void ActivatePassing(TCommandCall& call, std::initializer_list<int> parameters) {
  const std::string header = Activate(call);
  int k = 0;
  // For example {1, 3} passes parameter 1 as P<header>_1 and parameter 3 as P<header>_2.
  for (int parameter : parameters) Pass(call, header, ++k, PassedValue(call, parameter));
}

// In cache mode 2 the command's media folder must be complete (hold the revision's marker file)
// before its action can be switched on. Making it complete is the media acquisition's work, which
// this version does not have: a folder that is not complete is a run-time error, never a
// switched-on action without its files.
void RequireCompleteMedia(TCommandCall& call) {
  const TCachedProduct& product = call.Context().Cache.Product();
  // Skipped outside cache mode 2 and during a removal.
  if (product.CacheMode != 2 || TextToBool(call.Variables().GetValue("REMOVE"))) return;
  std::string media = call.Context().Script.Command(call.Index()).FMediaFolder;
  // The script's backslashes become slashes before the media folder is appended to DataFolder.
  for (char& c : media) {
    if (c == '\\') c = '/';
  }
  const std::string folder = call.State().DataFolder + media;
  if (IsFile(call.Environment(), folder + product.RevisionCode)) return;
  throw ESetupError("The media folder " + folder +
                    " is not complete, and making it complete is not available in this version of ScrivetSetup.");
}

void CmdWriteRegistry(TCommandCall& call) {
  const std::string header = Activate(call);
  // Parameters 3 to 5 become P<header>_1 to _3, but only those whose raw text holds a '$'; the
  // others are not passed.
  for (int k = 1; k <= 3; ++k) {
    if (call.Raw(k + 2).find('$') != std::string::npos) Pass(call, header, k, PassedValue(call, k + 2));
  }
}

void CmdCreateFileType(TCommandCall& call) { ActivatePassing(call, {1, 2, 3, 4, 5}); }

void CmdAdvertisedFileType(TCommandCall& call) {
  Activate(call);
  TVariableManager& variables = call.Variables();
  // Holds the raw and the expanded, translated parameter 1, plus parameter 3, for Apply's
  // LocalizeProgIds.
  call.Context().FileTypeList.emplace_back(call.Raw(1), variables.Expand(LocalizedRaw(call, 1)),
                                           variables.Expand(LocalizedRaw(call, 3)));
}

void CmdCreateFolder(TCommandCall& call) { ActivatePassing(call, {1}); }

void CmdShortcut(TCommandCall& call) {
  const std::string header = Activate(call);
  int k = 0;
  // Parameter 3 becomes P<header>_1, and the ShortcutList entry below names exactly that property.
  for (int parameter : {3, 1, 5, 6}) Pass(call, header, ++k, PassedValue(call, parameter));

  TVariableManager& variables = call.Variables();
  TInterpreterContext& context = call.Context();
  const std::string name = variables.Expand(LocalizedRaw(call, 2));
  const std::string description = variables.Expand(LocalizedRaw(call, 4));
  // The text after the first '|' of a raw parameter, or empty when there is none.
  auto rightPart = [&](int k) {
    const std::string raw = call.Raw(k);
    const std::size_t bar = raw.find('|');
    return bar == std::string::npos ? std::string() : raw.substr(bar + 1);
  };
  // The shortcut file: a desktop entry named after the shortcut in its folder.
  const std::string file = variables.ExpandPath(call.Raw(3) + "\\" + name + ".desktop");
  const std::string identity = rightPart(8);
  if (!identity.empty()) context.IdentityList.emplace_back(file, identity);
  const std::string pinFlags = rightPart(9);
  // A pin entry is "file|flags|target", the target being parameter 1 as passed to the service.
  if (!pinFlags.empty()) context.NewPinList.push_back(file + "|" + pinFlags + "|" + PassedValue(call, 1));
  context.ShortcutList.emplace_back("P" + header + "_1", ShortcutNameEntry(name), description);
}

void CmdCopyMoveLocalFiles(TCommandCall& call) { ActivatePassing(call, {1, 3}); }

void CmdDeleteFiles(TCommandCall& call) { ActivatePassing(call, {1}); }

void CmdEditIniFile(TCommandCall& call) { ActivatePassing(call, {1, 4, 5, 6}); }

void CmdSetEnvironment(TCommandCall& call) { ActivatePassing(call, {2}); }

void CmdControlService(TCommandCall& call) { ActivatePassing(call, {1, 2}); }

void CmdInstallService(TCommandCall& call) {
  const std::string header = Activate(call);
  int k = 0;
  for (int parameter : {2, 4, 5, 9, 10, 13, 14, 15, 6}) {
    std::string value = PassedValue(call, parameter);
    // A service parameter 10 of "~" is passed as "$NULL$".
    if (parameter == 10 && value == "~") value = "$NULL$";
    Pass(call, header, ++k, value);
    // Parameter 14's property name, the seventh passed, is kept so that RunDriver reports it to
    // the service as secret.
    if (parameter == 14) call.Context().SecretProperties.push_back("P" + header + "_" + std::to_string(k));
  }
}

void CmdInstallWithMedia(TCommandCall& call) {
  RequireCompleteMedia(call);
  Activate(call);
}

void CmdCreateOdbcDsn(TCommandCall& call) { Activate(call); }

}  // namespace

// The value goes into the cached list in TextToNewlineTokens form, so it stays on a single line.
void QueuePackageProperty(TCommandCall& call, const std::string& name, const std::string& value) {
  call.Context().Preparation.AddPackageProperty(name, value);
  TStringList& list = call.Context().Cache.DeferredProperties();
  list.push_back(name);
  list.push_back(TextToNewlineTokens(value));
}

// "Docs  Viewer" gives "Docs~1|Docs  Viewer": the first six characters "Docs  " lose their
// trailing spaces. Names shorter than six characters are used whole.
std::string ShortcutNameEntry(const std::string& name) { return Trimmed(name.substr(0, 6)) + "~1|" + name; }

// Create Shortcut and Advertised Shortcut share one handler; the three media-backed installs share
// CmdInstallWithMedia.
void RegisterDeferredCommands(TCommandHandlers& handlers) {
  handlers.Register(TCommandId::WriteRegistry, CmdWriteRegistry);
  handlers.Register(TCommandId::CreateFileType, CmdCreateFileType);
  handlers.Register(TCommandId::AdvertisedFileType, CmdAdvertisedFileType);
  handlers.Register(TCommandId::CreateFolder, CmdCreateFolder);
  handlers.Register(TCommandId::CreateShortcut, CmdShortcut);
  handlers.Register(TCommandId::AdvertisedShortcut, CmdShortcut);
  handlers.Register(TCommandId::CopyMoveLocalFiles, CmdCopyMoveLocalFiles);
  handlers.Register(TCommandId::DeleteFiles, CmdDeleteFiles);
  handlers.Register(TCommandId::EditIniFile, CmdEditIniFile);
  handlers.Register(TCommandId::SetEnvironment, CmdSetEnvironment);
  handlers.Register(TCommandId::InstallFiles, CmdInstallWithMedia);
  handlers.Register(TCommandId::InstallAssembly, CmdInstallWithMedia);
  handlers.Register(TCommandId::ControlService, CmdControlService);
  handlers.Register(TCommandId::CreateOdbcDsn, CmdCreateOdbcDsn);
  handlers.Register(TCommandId::InstallOdbcDriver, CmdInstallWithMedia);
  handlers.Register(TCommandId::InstallService, CmdInstallService);
}

}  // namespace setup
