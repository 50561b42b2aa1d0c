/*
 * Builds the TOKENNOTFOUND processor from the shared token-report code, with a kind that drops,
 * after each searched file, every token that file contains.
 */
#include "scrivet/engine/process_token_not_found.h"

namespace scrivet {
namespace {

// 57 is the length of the heading, so the rule of "=" under it is as long; pending messages are
// processed while files are listed and searched.
const TTokenReportKind kTokenNotFound = {"TProcessTokenNotFound",
                                         "TokenNotFound",
                                         false,
                                         "Tokens not found in any searched file:  ",
                                         "The following tokens were not found in any searched file:",
                                         57,
                                         true};

}  // namespace

TProcessTokenNotFound::TProcessTokenNotFound(TParametersList& parameters, TEngineContext& context)
    : TProcessTokenReport(kTokenNotFound, parameters, context) {}

}  // namespace scrivet
