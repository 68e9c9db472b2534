#pragma once
// Outside senders: programs of the same user (the game hall, a game's own
// tools) reach the launcher with messages 1092 (close notice) and 1281 (hall
// message) through a local socket of the user's:
//
//   the setting NIVRA_HALL_SOCKET (a full path), else
//   $XDG_RUNTIME_DIR/nivra-launcher.sock, else
//   /tmp/nivra-<uid>/nivra-launcher.sock, in a folder of the user's own with
//   mode 0700 (refused when someone else owns it or it is open to others).
//
// The socket file has mode 0600, and every connection is checked with the
// peer's credentials (SO_PEERCRED): a process of another user is refused
// before a byte is read. Frames are OutsideSenderFrame.h's. A listener thread
// reads them and hands each message to the user-interface thread, which
// sends it to the main window as the window message it names; a message that
// comes while there is no main window is dropped (and logged).
//
// A second launcher of the same user finds the socket taken and runs without
// outside senders; a socket file left by a launcher that died is replaced.
#include <sys/types.h>

#include <string>

namespace Nivra {

// Where the socket is (or would be); empty when no private place exists.
std::string outsideSenderSocketPath();

// Opens the socket and starts the listener. Call on the user-interface thread;
// false (logged) when the socket cannot be opened.
bool startOutsideSenders();
// Stops the listener, removes the socket file and drops messages not yet
// delivered. Safe when nothing was started.
void stopOutsideSenders();

// Whether a peer of that user id may send: only the launcher's own user.
bool outsideSenderAllowed(uid_t peer);

}  // namespace Nivra
