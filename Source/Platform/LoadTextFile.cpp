#include "Common/TextReader.h"
#include "Platform/File.h"
#include "Platform/FileFunctions.h"

namespace Nivra {

int LoadTextFile(TextReader& reader, Text path) {
  File file;
  if (!file.OpenRead(path) || !file.ReadAll(reader.Buffer())) return 0;
  reader.ResetEncoding();
  reader.SetFileName(path);
  return 1;
}

}  // namespace Nivra
