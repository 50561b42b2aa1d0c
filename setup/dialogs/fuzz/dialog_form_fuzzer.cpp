// Dialog descriptions: the designer's text form, the control tree and what is read from its values.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSCRIVET_BUILD_FUZZERS=ON
//   cmake --build build-fuzz --target setup_dialog_form_fuzzer
//   build-fuzz/bin/setup_dialog_form_fuzzer -max_total_time=60 new-corpus setup/dialogs/fuzz/corpus/dialog_form

#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/dialogs/binary_properties.h"
#include "setup/dialogs/dialog_form.h"
#include "setup/dialogs/form_parser.h"
#include "setup/dialogs/form_style.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const setup::TFormObject object = setup::ParseForm(bytes, setup::TFormSource{"Fuzz.dfm", "1252"});
    const setup::TDialogForm form = setup::TDialogForm::FromObject(object, "Fuzz.dfm");
    for (int control = 0; control < form.Count(); ++control) {
      for (const setup::TFormProperty& property : form.Control(control).Properties) {
        const std::string text = setup::FormValueText(property.Value);
        setup::ParseDesignColour(text);
        if (property.Value.Kind == setup::TFormValueKind::Binary) {
          setup::DecodeTreeNodes(property.Value.Bytes);
          setup::UnwrapPictureData(property.Value.Bytes);
          setup::UnwrapGlyphData(property.Value.Bytes);
        }
      }
      setup::ResolveFont(form, control);
      setup::ResolveColour(form, control);
    }
  } catch (const setup::EFormError&) {
  }
  return 0;
}
