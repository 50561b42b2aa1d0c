#pragma once
// TProcessTokenNotFound: the TOKENNOTFOUND command; its metrics file lists the tokens found in no
// searched file. See process_token_report.h.
#include "scrivet/engine/process_token_report.h"

namespace scrivet {

class TProcessTokenNotFound : public TProcessTokenReport {
 public:
  TProcessTokenNotFound(TParametersList& parameters, TEngineContext& context);
};

}  // namespace scrivet
