/*
 * Defines the progress indicator interface's out-of-line virtual destructor.
 */
#include "scrivet/platform/progress_indicator.h"

namespace scrivet {

IProgressIndicator::~IProgressIndicator() = default;

}  // namespace scrivet
