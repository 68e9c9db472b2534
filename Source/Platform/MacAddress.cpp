#include "Platform/MacAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Common/StringFormatter.h"

namespace Nivra {

namespace {

bool HostAddress(in_addr& address) {
  char host[256] = {};
  if (::gethostname(host, sizeof(host) - 1) != 0) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* results = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &results) != 0 || results == nullptr) return false;
  address = reinterpret_cast<sockaddr_in*>(results->ai_addr)->sin_addr;
  ::freeaddrinfo(results);
  return true;
}

// The name of the interface whose first IPv4 address is address.
bool InterfaceHolding(const in_addr& address, std::string& name) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  std::string seen;  // names whose first IPv4 address was already examined, "|"-joined
  bool found = false;
  for (ifaddrs* item = list; item != nullptr && !found; item = item->ifa_next) {
    if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET) continue;
    std::string key = std::string("|") + item->ifa_name + "|";
    if (seen.find(key) != std::string::npos) continue;
    seen += key;
    const in_addr& first = reinterpret_cast<sockaddr_in*>(item->ifa_addr)->sin_addr;
    if (first.s_addr == address.s_addr) {
      name = item->ifa_name;
      found = true;
    }
  }
  ::freeifaddrs(list);
  return found;
}

// The interface's link type and hardware address through SIOCGIFHWADDR.
bool EthernetAddress(const std::string& name, unsigned char (&mac)[6]) {
  if (name.size() >= IFNAMSIZ) return false;
  int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return false;
  ifreq request{};
  std::memcpy(request.ifr_name, name.c_str(), name.size());
  bool ok = ::ioctl(sock, SIOCGIFHWADDR, &request) == 0 &&
            request.ifr_hwaddr.sa_family == ARPHRD_ETHER;
  ::close(sock);
  if (ok) std::memcpy(mac, request.ifr_hwaddr.sa_data, 6);
  return ok;
}

}  // namespace

String GetMacAddress() {
  in_addr address{};
  if (!HostAddress(address)) return String();
  return GetMacAddressOfAddress(address.s_addr);
}

String GetMacAddressOfAddress(uint32_t ipv4) {
  in_addr address{};
  address.s_addr = ipv4;
  std::string name;
  unsigned char mac[6];
  if (!InterfaceHolding(address, name) || !EthernetAddress(name, mac)) return String();
  return Format(u"%.2X:%.2X:%.2X:%.2X:%.2X:%.2X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

}  // namespace Nivra
