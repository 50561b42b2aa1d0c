#pragma once
// TProcessTokenFound: the TOKENFOUND command; its metrics file lists the tokens found in every
// searched file. See process_token_report.h.
#include "scrivet/engine/process_token_report.h"

namespace scrivet {

class TProcessTokenFound : public TProcessTokenReport {
 public:
  TProcessTokenFound(TParametersList& parameters, TEngineContext& context);
};

}  // namespace scrivet
