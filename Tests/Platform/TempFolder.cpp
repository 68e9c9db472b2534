#include "TempFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Common/Utf8Text.h"

namespace NivraTest {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nivra-platform-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  if (::mkdtemp(buffer.data()) != nullptr) mPath = buffer.data();
  EXPECT_FALSE(mPath.empty());
}

TempFolder::~TempFolder() {
  if (mPath.empty()) return;
  std::error_code error;
  // Read-only folders left by a test must not stop the clean-up.
  for (auto& entry : std::filesystem::recursive_directory_iterator(mPath, error))
    if (!entry.is_symlink()) std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                                          std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(mPath, error);
}

Nivra::String TempFolder::Engine(const std::string& relative, char separator) const {
  std::string path = mPath + separator + relative;
  for (char& ch : path)
    if (ch == '/' || ch == '\\') ch = separator;
  return NivraTest::Engine(path);
}

Nivra::String Engine(const std::string& utf8) { return Nivra::FromUtf8(utf8); }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::u16string U(const Nivra::String& text) { return std::u16string(text.Buffer(), size_t(text.Length())); }

}  // namespace NivraTest
