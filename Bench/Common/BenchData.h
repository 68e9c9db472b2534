#pragma once
// Benchmark inputs: real files of this machine, concatenated in a fixed order,
// half text (documentation, headers, scripts) and half binaries (libraries).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace NivraBench {

using Bytes = std::vector<uint8_t>;

inline void AppendFiles(Bytes& out, const char* root, size_t limit) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
       it != end; it.increment(error)) {
    if (!error && it->is_regular_file(error) && !it->is_symlink(error)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    if (out.size() >= limit) break;
    std::ifstream file(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    out.insert(out.end(), bytes.begin(), bytes.begin() + std::min(bytes.size(), limit - out.size()));
  }
}

// Real data of the given size (at most 64 MiB): its first half from the text
// part, its second half from the binary part; the same bytes on every call.
inline const Bytes& RealData(size_t size) {
  static const Bytes text = [] {
    Bytes bytes;
    AppendFiles(bytes, "/usr/include", 32u << 20);
    AppendFiles(bytes, "/usr/share", 32u << 20);
    return bytes;
  }();
  static const Bytes binary = [] {
    Bytes bytes;
    AppendFiles(bytes, "/usr/lib/x86_64-linux-gnu", 32u << 20);
    return bytes;
  }();
  static Bytes data;
  if (data.size() != size) {
    data.assign(text.begin(), text.begin() + std::min(text.size(), size / 2));
    data.insert(data.end(), binary.begin(), binary.begin() + std::min(binary.size(), size - data.size()));
  }
  return data;
}

inline Bytes RandomData(size_t size) {
  std::mt19937_64 random(42);
  Bytes bytes(size);
  for (size_t i = 0; i + 8 <= size; i += 8) {
    const uint64_t value = random();
    std::copy_n(reinterpret_cast<const uint8_t*>(&value), 8, bytes.data() + i);
  }
  return bytes;
}

}  // namespace NivraBench
