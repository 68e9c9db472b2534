#pragma once
// Installing a preload pack: a folder P of game files named after the folder
// itself, which the configuration script names with installPreloadPack.
//
//   P/nivra3d.lod   the loader module, copied to F/nivra3d.lod
//   P/P.fob         game data, copied to F/P.fob
//   P/P.foc         game data, copied to F/P.foc
//   P/P.fod         a hash archive: copied whole to F/P.fod when the install
//                   folder F has none, otherwise merged into it resource by
//                   resource (resources only in F/P.fod stay; the pack's are
//                   added or replace those of the same name, with the pack's
//                   bytes, decompressed, and the pack's info)
//
// P stands on both sides of the data files' names, so a pack folder given
// with a parent folder ("packs/vurn") names no data file, and no name can
// lead outside F. Every file is written through a temporary file and a
// rename (ReplaceFile.h); the merge writes each resource so that an
// interruption leaves it with either its old or its new content.
#include "Common/Types.h"

namespace Nivra {

// Counts of the last install, for the log and the tests.
struct PreloadPackResult {
  bool ok = true;            // false only when the merge could not open an archive
  int32_t filesFailed = 0;   // copies that failed (the pack's files that exist)
  int32_t merged = 0;        // resources written into the installed archive
  int32_t mergeFailed = 0;   // resources of the pack that could not be read or written
};

// The whole install into installFolder(). A missing pack file is skipped.
PreloadPackResult installPreloadPackFiles(Text packFolder);
// The script's installPreloadPack: false only when one of the two archives
// of a merge could not be opened.
bool installPreloadPack(Text packFolder);

}  // namespace Nivra
