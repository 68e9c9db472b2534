#include "Shell/Registry.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "Common/TextHelpers.h"
#include "Platform/AtomicFileWriter.h"
#include "Shell/RegistryValues.h"
#include "Shell/SafeFileName.h"
#include "Shell/SystemFolders.h"
#include "Shell/UserFolders.h"

namespace Nivra {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr const char* kValuesFile = "/.values";
constexpr const char* kLockFile = "/.lock";
// What AtomicFileWriter names its temporary file beside the values file.
constexpr const char* kTemporaryPrefix = ".values.tmp-";

bool MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), kFolderMode) == 0) return true;
  return errno == EEXIST && IsSystemFolder(path);
}

// Splits "a\b\c" into safe folder names; false on an empty or unusable name.
bool KeyPieces(Text path, std::vector<std::string>& pieces) {
  std::u16string text = path ? std::u16string(path) : std::u16string();
  if (text.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(u'\\', start);
    std::u16string name = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    std::string piece = SafeFileName(name.c_str(), true);
    if (piece.empty()) return false;
    pieces.push_back(piece);
    if (end == std::u16string::npos) return true;
    start = end + 1;
  }
}

// Holds an exclusive lock on the hive's lock file for the life of the object.
class HiveLock {
 public:
  explicit HiveLock(const std::string& hive) {
    mFd = ::open((hive + kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (mFd >= 0 && ::flock(mFd, LOCK_EX) != 0) {
      ::close(mFd);
      mFd = -1;
    }
  }
  ~HiveLock() {
    if (mFd >= 0) ::close(mFd);  // closing releases the lock
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  bool Held() const { return mFd >= 0; }

 private:
  int mFd = -1;
};

bool ReadText(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // a key without values
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
  ::close(fd);
  return got == 0;
}

bool WriteValues(const std::string& keyFolder, const RegistryValueList& values) {
  std::string text = FormatRegistryValues(values);
  AtomicFileWriter writer;
  return writer.Open(keyFolder + kValuesFile, kFileMode) && writer.Write(text.data(), text.size()) && writer.Commit();
}

// Reads the key's values, lets change edit them and writes them back, all
// under the hive lock. change returns false to leave the file as it is.
template <typename Change>
bool ChangeValues(const std::string& hive, const std::string& keyFolder, Change change) {
  if (keyFolder.empty()) return false;
  HiveLock lock(hive);
  if (!lock.Held() || !IsSystemFolder(keyFolder)) return false;
  std::string text;
  if (!ReadText(keyFolder + kValuesFile, text)) return false;
  RegistryValueList values = ParseRegistryValues(text);
  if (!change(values)) return false;
  return WriteValues(keyFolder, values);
}

// A writer killed between making its temporary file and renaming it leaves
// that file behind. Under the hive lock no other writer is between the two,
// so every temporary file in the key's folder is such a leftover.
void RemoveLeftTemporaries(const std::string& hive, const std::string& keyFolder) {
  HiveLock lock(hive);
  if (!lock.Held()) return;
  DIR* folder = ::opendir(keyFolder.c_str());
  if (folder == nullptr) return;
  std::vector<std::string> leftovers;
  while (dirent* entry = ::readdir(folder))
    if (std::strncmp(entry->d_name, kTemporaryPrefix, std::strlen(kTemporaryPrefix)) == 0)
      leftovers.push_back(keyFolder + "/" + entry->d_name);
  ::closedir(folder);
  for (const std::string& path : leftovers) ::unlink(path.c_str());
}

}  // namespace

std::string RegistryHiveFolder(RegistryRoot root) {
  std::string config = ConfigFolderPath();
  if (config.empty()) return std::string();
  return config + "/nivra/registry/" + (root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_CLASSES_ROOT");
}

bool RegistryKey::OpenBelow(RegistryRoot root, const std::string& hive, const std::string& base, Text path,
                            bool create) {
  Close();
  std::vector<std::string> pieces;
  if (hive.empty() || base.empty() || !KeyPieces(path, pieces)) return false;
  std::string folder = base;
  if (create && !MakeSystemFolders(hive, kFolderMode)) return false;
  for (const std::string& piece : pieces) {
    folder += "/" + piece;
    if (create ? !MakeFolder(folder) : !IsSystemFolder(folder)) return false;
  }
  if (!IsSystemFolder(folder)) return false;
  RemoveLeftTemporaries(hive, folder);
  mRoot = root;
  mHive = hive;
  mFolder = folder;
  return true;
}

// HKEY_CURRENT_USER\Software exists for every Windows user, so callers open it
// without creating it; here it is made on first use.
static bool IsStandardKey(RegistryRoot root, Text path) {
  return root == RegistryRoot::CurrentUser && path != nullptr && CompareText(path, u"Software", 0) == 0;
}

bool RegistryKey::Open(RegistryRoot root, Text path) {
  std::string hive = RegistryHiveFolder(root);
  return OpenBelow(root, hive, hive, path, IsStandardKey(root, path));
}

bool RegistryKey::Create(RegistryRoot root, Text path) {
  std::string hive = RegistryHiveFolder(root);
  return OpenBelow(root, hive, hive, path, true);
}

// Copies first: parent may be this object, which OpenBelow closes.
bool RegistryKey::OpenSubKey(const RegistryKey& parent, Text path) {
  std::string hive = parent.mHive, base = parent.mFolder;
  return OpenBelow(parent.mRoot, hive, base, path, false);
}

bool RegistryKey::CreateSubKey(const RegistryKey& parent, Text path) {
  std::string hive = parent.mHive, base = parent.mFolder;
  return OpenBelow(parent.mRoot, hive, base, path, true);
}

bool RegistryKey::SetString(Text valueName, Text data) {
  std::u16string name = valueName ? valueName : u"";
  std::u16string value = data ? data : u"";
  return ChangeValues(mHive, mFolder, [&](RegistryValueList& values) {
    if (auto* existing = FindRegistryValue(values, name.c_str())) existing->second = value;
    else values.emplace_back(name, value);
    return true;
  });
}

bool RegistryKey::DeleteValue(Text valueName) {
  bool found = false;
  bool written = ChangeValues(mHive, mFolder, [&](RegistryValueList& values) {
    auto* existing = FindRegistryValue(values, valueName);
    if (existing == nullptr) return false;
    values.erase(values.begin() + (existing - values.data()));
    found = true;
    return true;
  });
  return found && written;
}

bool RegistryKey::GetString(Text valueName, String& data) const {
  std::string text;
  if (!IsOpen() || !IsSystemFolder(mFolder) || !ReadText(mFolder + kValuesFile, text)) return false;
  RegistryValueList values = ParseRegistryValues(text);
  auto* value = FindRegistryValue(values, valueName);
  if (value == nullptr) return false;
  data.Assign(value->second.c_str(), int32_t(value->second.size()));
  return true;
}

bool RegistryKeyExists(RegistryRoot root, Text path) {
  RegistryKey key;
  return key.Open(root, path);
}

}  // namespace Nivra
