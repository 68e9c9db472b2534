#pragma once
// Placing the built-in game loader module (a "ZIREZERI" resource of the
// program) on disk for the game loader.
#include "Common/Types.h"

namespace Nivra {

// The script's setLoader: an empty name is ignored. The target is the install
// folder (with useCurrentPath its "data" folder, made when missing) joined
// with the file-name part of name. Only when the target is not a file or force
// is set is the resource written there; loaderFile is set after a successful
// write.
void setLoaderFile(Text name, bool force);
// The script's startLoader: the resource always goes to the install folder
// joined with the file-name part of name, and loaderFile names it in every
// case. The mode and loader parameters are the caller's.
void startLoaderFile(Text name);

}  // namespace Nivra
