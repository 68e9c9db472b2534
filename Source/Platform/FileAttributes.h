#pragma once
// File attributes as far as this platform has them.
//
// "Read-only" is the absence of the owner's write permission. "Normal"
// attributes mean writable by the owner (folders also readable and
// searchable, so their contents can be listed and removed). "Hidden" and
// "system" have no meaning here beyond a name that begins with a dot, which
// only a rename could give: setting or clearing them does nothing and reports
// success for an existing path.
#include "Common/Types.h"

namespace Nivra {

// Adds (readOnly != 0) or removes the owner's write permission.
int SetReadOnlyAttribute(Text path, int readOnly);
// 1 for an existing path without the owner's write permission.
int IsReadOnlyAttribute(Text path);
// Clears read-only (and the meaningless hidden and system attributes).
int SetNormalAttributes(Text path);
// Does nothing; 1 when the path exists.
int SetHiddenAttribute(Text path, int hidden);
// 1 when the last name of the path begins with "." (other than "." and "..").
int IsHiddenName(Text path);

}  // namespace Nivra
