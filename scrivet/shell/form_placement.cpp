/*
 * Stores one window's height, width, left, top and centring flag in the section named after it in
 * an initialisation file, and reads them back. ReadFormParameters and WriteFormParameters each
 * open their own TIniFile on the given path, so a read sees whatever the last successful
 * UpdateFile left on disk. ReturnIniFileNameFullName supplies the usual path, and each of the
 * three functions brackets its work with a trace begin and end.
 */
#include "scrivet/shell/form_placement.h"

#include "scrivet/engine/application_global.h"
#include "scrivet/engine/application_startup.h"
#include "scrivet/engine/string_util.h"
#include "scrivet/shell/ini_file.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

const char* const KeyHeight = "(TForm)_Height";
const char* const KeyWidth = "(TForm)_Width";
const char* const KeyLeft = "(TForm)_Left";
const char* const KeyTop = "(TForm)_Top";
const char* const KeyPosition = "(TForm)_Position";

}  // namespace

std::string ReturnIniFileNameFullName() {
  DataModule_Debug().TraceBegin("CommonFormPlacement.ReturnIniFileNameFullName");
  // The configuration folder followed by the name DerivedFileName makes from the program path and
  // ".ini"; the result is traced between "=>" and "<".
  const std::string result = ConfigurationPath + DerivedFileName(ProgramFilePath(std::string()), ".ini");
  DataModule_Debug().cscDebugBox1().AddLine("Result =>" + result + "<");
  DataModule_Debug().TraceEnd();
  return result;
}

void ReadFormParameters(const std::string& iniPath, const std::string& formName,
                        TFormPlacement& placement) {
  DataModule_Debug().TraceBegin("CommonFormPlacement.ReadFormParameters");
  const TIniFile ini(iniPath);
  placement.Height = ini.ReadInteger(formName, KeyHeight, placement.Height);
  placement.Width = ini.ReadInteger(formName, KeyWidth, placement.Width);
  placement.Left = ini.ReadInteger(formName, KeyLeft, placement.Left);
  placement.Top = ini.ReadInteger(formName, KeyTop, placement.Top);
  // Unlike the four sizes, the flag does not default to the value passed in: a missing or
  // non-numeric Position gives true, so a first run centres even when placement.Centred was false.
  placement.Centred = ini.ReadBool(formName, KeyPosition, true);
  DataModule_Debug().TraceEnd();
}

bool WriteFormParameters(const std::string& iniPath, const std::string& formName,
                         const TFormPlacement& placement, IMessageBox& messages) {
  DataModule_Debug().TraceBegin("CommonFormPlacement.WriteFormParameters");
  TIniFile ini(iniPath);
  const auto failed = [&]() {
    messages.Show(TMessageKind::Error,
                  "Error writing to the following configuration file:\n\r\n\r" + iniPath);
    DataModule_Debug().TraceEnd();
    return false;
  };
  // UpdateFile rewrites the whole file after each key, so a failure at the Left key leaves Height
  // and Width already stored on disk while Left, Top and Position are not written; failed() also
  // closes the trace before returning false.
  ini.WriteInteger(formName, KeyHeight, placement.Height);
  if (!ini.UpdateFile()) return failed();
  ini.WriteInteger(formName, KeyWidth, placement.Width);
  if (!ini.UpdateFile()) return failed();
  ini.WriteInteger(formName, KeyLeft, placement.Left);
  if (!ini.UpdateFile()) return failed();
  ini.WriteInteger(formName, KeyTop, placement.Top);
  if (!ini.UpdateFile()) return failed();
  ini.WriteBool(formName, KeyPosition, placement.Centred);
  if (!ini.UpdateFile()) return failed();
  DataModule_Debug().TraceEnd();
  return true;
}

}  // namespace scrivet
