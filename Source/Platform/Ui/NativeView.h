#pragma once
// Native views: toolkit widgets that a display backend shows inside a window of
// ours, such as a page engine's view (the web window) or a surface a game
// module renders into (the game window). On the gtk backend a view is a
// GtkWidget*; the window system never looks inside it.
//
// The contract, for every backend that has native views:
//  - the view is kept at the client rectangle of its window, inside that
//    window's top-level native window: moved, sized, clipped by its ancestors,
//    shown and hidden with it;
//  - when the window (or an ancestor) is re-parented into another top-level
//    window the view moves with it and is not re-created (a page keeps its
//    document);
//  - a later-attached view lies above an earlier one in the same top-level
//    window where they overlap (the game window's view above the page's);
//  - SetFocus on the window gives the view the keyboard, and a click inside
//    the view sends its window WM_MOUSEACTIVATE and activates its top-level
//    window, as a click on the window itself would;
//  - destroying the window detaches its view; the caller still owns the view.
//
// Under the headless backend there are no native views: NativeViewsExist()
// is false and AttachNativeView fails, so nothing that needs one (a page, a
// game surface) is ever faked.
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

// Whether the current display backend can show native views.
bool NativeViewsExist();

// Places `view` at the client rectangle of `window` (replacing any view it
// had). Returns false when native views do not exist or the window is not
// valid; nothing changes then.
bool AttachNativeView(WindowHandle window, void* view);

// Removes the view of `window` from the display (the widget is not destroyed).
void DetachNativeView(WindowHandle window);

// The view attached to `window`, or null.
void* GetNativeView(WindowHandle window);

}  // namespace Nivra
