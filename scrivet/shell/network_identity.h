#pragma once
// The computer's name and network address as the About box shows them.
#include <string>

namespace scrivet {

// The computer's host name (at most 256 characters); empty when the system cannot tell.
std::string ComputerName();
// The first IPv4 address the computer's host name resolves to, in dotted form ("192.168.1.20");
// empty when the name cannot be read or resolves to no address.
std::string LocalIpAddress();

}  // namespace scrivet
