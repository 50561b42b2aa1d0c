#pragma once
// TProcessFileDecodeBase64: the FILEDECODEBASE64 command; writes the bytes that each input's Base64
// text stands for, skipping every byte outside the alphabet. See process_file_base64.h.
#include "scrivet/engine/process_file_base64.h"

namespace scrivet {

class TProcessFileDecodeBase64 : public TProcessFileBase64 {
 public:
  TProcessFileDecodeBase64(TParametersList& parameters, TEngineContext& context);
};

}  // namespace scrivet
