#pragma once
// The maker's identity as settings: the publisher names a genuine game module
// is signed with, the accepted digests of unsigned genuine modules, the plugin
// domain and vendor written into the browser plugin registration, and the
// trust file that signature chains may end in. Each is read from the
// environment (GetSetting); docs/shell.md lists the names and defaults.
#include <cstdint>

#include "Common/String.h"

namespace Nivra {

constexpr int32_t kPublisherNameCount = 2;
constexpr int32_t kAcceptedDigestCount = 4;

struct ModuleDigest {
  bool present = false;  // an empty or malformed setting accepts nothing
  uint8_t bytes[16] = {};
};

struct ShellSettings {
  String publisherNames[kPublisherNameCount];
  ModuleDigest acceptedDigests[kAcceptedDigestCount];
  String pluginDomain;
  String pluginVendor;
  // A PEM file of trusted certificates; empty means the system's trust store.
  String signatureTrustFile;
  // Major number of the system version the elevation verb depends on.
  int32_t systemMajorVersion = 0;
};

// Reads every setting now.
ShellSettings ReadShellSettings();
// The settings as read at first use; later changes of the environment are not seen.
const ShellSettings& GetShellSettings();

// A signer's name equals one of the publisher names (exactly, case included).
bool IsPublisherName(const ShellSettings& settings, Text signer);
// The raw 16-byte MD5 of a file equals one of the accepted digests.
bool IsAcceptedDigest(const ShellSettings& settings, const uint8_t digest[16]);

// "0123...ef" (32 hex digits, either case) to bytes; false on any other text.
bool ParseDigestText(const char* text, uint8_t out[16]);

}  // namespace Nivra
