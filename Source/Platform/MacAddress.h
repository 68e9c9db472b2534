#pragma once
// The hardware address of the network adapter that carries this host's name.
#include <cstdint>

#include "Common/String.h"

namespace Nivra {

// Resolves the host name, takes its first IPv4 address, finds the Ethernet
// interface whose first IPv4 address that is, and formats its 6-byte hardware
// address as "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X". Empty when no interface matches
// (for example when the host name resolves to a loopback address).
String GetMacAddress();

// The same for a given IPv4 address (network byte order), without the host
// name step.
String GetMacAddressOfAddress(uint32_t address);

}  // namespace Nivra
