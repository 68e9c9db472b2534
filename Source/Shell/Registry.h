#pragma once
// The per-user registry: keys under HKEY_CURRENT_USER and HKEY_CLASSES_ROOT
// with REG_SZ values, kept as files under the user's configuration folder:
//
//   $XDG_CONFIG_HOME/nivra/registry/HKEY_CURRENT_USER/software/...
//
// Each key is a folder (its name made safe and A-Z folded, because key names
// are compared without regard to case); its values are the file ".values" in
// that folder. A change of values rewrites the file under a temporary name and
// renames it over the old one, holding an exclusive lock on the hive's file
// ".lock", so readers see the old or the new file and two processes writing
// at once lose neither change. Key paths use "\" between names; a name may
// hold "/" (a MIME type key does) and never leaves its folder.
#include <cstdint>
#include <string>

#include "Common/String.h"

namespace Nivra {

enum class RegistryRoot { CurrentUser, ClassesRoot };

constexpr uint32_t REG_SZ = 1;

class RegistryKey {
 public:
  RegistryKey() = default;

  // Opens an existing key (an empty path is the root key itself).
  bool Open(RegistryRoot root, Text path);
  // Opens the key, creating it and every missing key above it.
  bool Create(RegistryRoot root, Text path);
  // The same below an open key.
  bool OpenSubKey(const RegistryKey& parent, Text path);
  bool CreateSubKey(const RegistryKey& parent, Text path);
  void Close() {
    mHive.clear();
    mFolder.clear();
  }
  bool IsOpen() const { return !mFolder.empty(); }

  // Writes a REG_SZ value; an empty name is the key's default value.
  bool SetString(Text valueName, Text data);
  // Reads a value; false when the key or the value is missing.
  bool GetString(Text valueName, String& data) const;
  bool DeleteValue(Text valueName);

  const std::string& Folder() const { return mFolder; }

 private:
  bool OpenBelow(RegistryRoot root, const std::string& hive, const std::string& base, Text path, bool create);

  RegistryRoot mRoot = RegistryRoot::CurrentUser;
  std::string mHive;    // the hive's folder, which holds the lock file
  std::string mFolder;  // the key's folder, a system path
};

// The key opens for reading.
bool RegistryKeyExists(RegistryRoot root, Text path);

// The folder that holds a hive ("<config>/nivra/registry/HKEY_CURRENT_USER");
// empty when the configuration folder is unknown.
std::string RegistryHiveFolder(RegistryRoot root);

}  // namespace Nivra
