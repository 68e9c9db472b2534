#include "Shell/ShellSettings.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Common/Settings.h"
#include "Common/TextHelpers.h"
#include "Common/Utf8Text.h"

namespace Nivra {

namespace {

// The defaults; docs/shell.md documents the same values.
constexpr const char* kDefaultPublisherNames[kPublisherNameCount] = {"Nivra Games Co., Ltd.",
                                                                      "Nivra Games Limited"};
constexpr const char* kDefaultPluginDomain = "nivragames.com";
constexpr const char* kDefaultSystemVersion = "10.0";

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

std::string Numbered(const char* name, int32_t index) { return std::string(name) + "_" + std::to_string(index + 1); }

}  // namespace

bool ParseDigestText(const char* text, uint8_t out[16]) {
  if (text == nullptr) return false;
  std::string digest(text);
  if (digest.size() != 32) return false;
  for (int i = 0; i < 16; ++i) {
    int high = HexValue(digest[2 * i]), low = HexValue(digest[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = uint8_t(high * 16 + low);
  }
  return true;
}

ShellSettings ReadShellSettings() {
  ShellSettings settings;
  for (int32_t i = 0; i < kPublisherNameCount; ++i)
    settings.publisherNames[i] = FromUtf8(GetSetting(Numbered("PUBLISHER_NAME", i).c_str(), kDefaultPublisherNames[i]));
  for (int32_t i = 0; i < kAcceptedDigestCount; ++i) {
    ModuleDigest& digest = settings.acceptedDigests[i];
    digest.present = ParseDigestText(GetSetting(Numbered("MODULE_DIGEST", i).c_str()).c_str(), digest.bytes);
  }
  settings.pluginDomain = FromUtf8(GetSetting("PLUGIN_DOMAIN", kDefaultPluginDomain));
  // The vendor is the first publisher name unless set on its own.
  settings.pluginVendor = FromUtf8(GetSetting("PLUGIN_VENDOR", ToUtf8(settings.publisherNames[0]).c_str()));
  settings.signatureTrustFile = FromUtf8(GetSetting("SIGNATURE_TRUST_FILE"));
  settings.systemMajorVersion = std::atoi(GetSetting("SYSTEM_VERSION", kDefaultSystemVersion).c_str());
  return settings;
}

const ShellSettings& GetShellSettings() {
  static const ShellSettings settings = ReadShellSettings();
  return settings;
}

bool IsPublisherName(const ShellSettings& settings, Text signer) {
  if (TextLength(signer) == 0) return false;
  for (const String& name : settings.publisherNames)
    if (!name.IsEmpty() && name.Equals(signer)) return true;
  return false;
}

bool IsAcceptedDigest(const ShellSettings& settings, const uint8_t digest[16]) {
  for (const ModuleDigest& accepted : settings.acceptedDigests)
    if (accepted.present && std::equal(accepted.bytes, accepted.bytes + 16, digest)) return true;
  return false;
}

}  // namespace Nivra
