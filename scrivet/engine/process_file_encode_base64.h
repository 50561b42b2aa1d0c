#pragma once
// TProcessFileEncodeBase64: the FILEENCODEBASE64 command; writes each input's bytes as Base64 text
// (76 characters per line, CR LF between lines). See process_file_base64.h.
#include "scrivet/engine/process_file_base64.h"

namespace scrivet {

class TProcessFileEncodeBase64 : public TProcessFileBase64 {
 public:
  TProcessFileEncodeBase64(TParametersList& parameters, TEngineContext& context);
};

}  // namespace scrivet
