/*
 * Makes the Base64 decoding command a thin subclass whose behaviour all comes from
 * TProcessFileBase64, steered by kDecode.
 */
#include "scrivet/engine/process_file_decode_base64.h"

namespace scrivet {
namespace {

// Differs from kEncode only in its texts and its final flag, false here; static storage keeps it
// alive all program long.
const TBase64Direction kDecode = {"TProcessFileDecodeBase64",
                                  "FileDecodeBase64",
                                  "Decode",
                                  "Decoded",
                                  "ValidateFileDecodeBase64Parameters",
                                  "AuthenticateFileDecodeBase64Parameters",
                                  "SequenceFileDecodeBase64Parameters",
                                  "DecodeFileBase64",
                                  false};

}  // namespace

TProcessFileDecodeBase64::TProcessFileDecodeBase64(TParametersList& parameters, TEngineContext& context)
    : TProcessFileBase64(kDecode, parameters, context) {}

}  // namespace scrivet
