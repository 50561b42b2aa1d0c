/*
 * Reads the host name through POSIX calls and resolves it to an IPv4 address, each function
 * returning an empty string when a call fails.
 */
#include "scrivet/shell/network_identity.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace scrivet {

std::string ComputerName() {
  std::array<char, 257> name{};
  // Only 256 of the 257 zeroed bytes may be written, so the last byte stays zero and the name is
  // always terminated.
  if (::gethostname(name.data(), 256) != 0) return std::string();
  return std::string(name.data());
}

std::string LocalIpAddress() {
  std::array<char, 101> host{};
  if (::gethostname(host.data(), 100) != 0) return std::string();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* addresses = nullptr;
  if (::getaddrinfo(host.data(), nullptr, &hints, &addresses) != 0 || addresses == nullptr) {
    return std::string();
  }
  std::string result;
  // Only the first entry of the list is used; with ai_family set to AF_INET it is a sockaddr_in.
  const auto* address = reinterpret_cast<const sockaddr_in*>(addresses->ai_addr);
  std::array<char, INET_ADDRSTRLEN> text{};
  if (::inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()) != nullptr) {
    result = text.data();
  }
  ::freeaddrinfo(addresses);
  return result;
}

}  // namespace scrivet
