/*
 * Makes the Base64 encoding command a thin subclass whose behaviour all comes from
 * TProcessFileBase64, steered by kEncode.
 */
#include "scrivet/engine/process_file_encode_base64.h"

namespace scrivet {
namespace {

// Differs from kDecode only in its texts and its final flag, true here; static storage keeps it
// alive all program long.
const TBase64Direction kEncode = {"TProcessFileEncodeBase64",
                                  "FileEncodeBase64",
                                  "encode",
                                  "encoded",
                                  "ValidateFileEncodeBase64Parameters",
                                  "AuthenticateFileEncodeBase64Parameters",
                                  "SequenceFileEncodeBase64Parameters",
                                  "EncodeFileBase64",
                                  true};

}  // namespace

TProcessFileEncodeBase64::TProcessFileEncodeBase64(TParametersList& parameters, TEngineContext& context)
    : TProcessFileBase64(kEncode, parameters, context) {}

}  // namespace scrivet
