#pragma once
// A display backend with native views for page tests and benchmarks while no
// desktop backend is installed: each view sits in an off-screen GTK window
// (real rendering, no X window of its own), and the pump runs the GLib main
// context. GTK must be initialised on a display first.
namespace Nivra::TestSupport {

// Installs the backend (SetDisplayBackend); UseHeadlessDisplay restores the default.
void UseOffscreenViews();
void UseHeadlessDisplay();

}  // namespace Nivra::TestSupport
