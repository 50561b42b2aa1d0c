/*
 * Builds the TOKENFOUND processor from the shared token-report code, with a kind that keeps, after
 * each searched file, only the tokens that file contains.
 */
#include "scrivet/engine/process_token_found.h"

namespace scrivet {
namespace {

// 55 is the length of the heading, so the rule of "=" under it is as long; no messages are pumped
// during the search.
const TTokenReportKind kTokenFound = {"TProcessTokenFound",
                                      "TokenFound",
                                      true,
                                      "Tokens found in every searched file:  ",
                                      "The following tokens were found in every searched file:",
                                      55,
                                      false};

}  // namespace

TProcessTokenFound::TProcessTokenFound(TParametersList& parameters, TEngineContext& context)
    : TProcessTokenReport(kTokenFound, parameters, context) {}

}  // namespace scrivet
