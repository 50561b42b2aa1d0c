/*
 * Defines the message pump interface's out-of-line virtual destructor.
 */
#include "scrivet/platform/message_pump.h"

namespace scrivet {

IMessagePump::~IMessagePump() = default;

}  // namespace scrivet
