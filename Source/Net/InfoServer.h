#pragma once
// The info server query: a signed request built from the script's templates and
// the game page's key, sent with the browser's cookies for the server's host, and
// the two readings of its JSON answer into NetState.
#include "Common/String.h"
#include "Common/Types.h"
#include "Net/NetState.h"

namespace Nivra {

// The thirteen info server texts the configuration script sets; all empty at start.
struct InfoServerSettings {
  String queryTemplate;     // may hold "{" keyName1 "}" and "{sign}"
  String keyName1;          // names of the page key in page addresses; the first is preferred
  String keyName2;
  String resultKey;         // answer member with the result code
  String successValue;      // result code meaning success
  String signTemplate;      // text whose MD5 is the sign; empty for an unsigned query
  String userCaptionKey;
  String loginDoneKey;
  String currentServerKey;
  String serverNameKey;     // members of one server list entry
  String serverAddressKey;
  String imAddressKey;
  String imSwitchKey;
};

// The run of word characters after the first "<keyName1>=" in address (the name
// is a regular expression, "%ls=\w+"), else after "<keyName2>=", else empty.
String keyValue(Text address, Text keyName1, Text keyName2);
// The host part of an address: the first non-empty "/"-separated piece that does
// not start with "http".
String hostOf(Text address);
// The browser's cookies for the address's host ("name=value; ..."), HTTP-only
// cookies included; empty when there are none.
String cookieFor(Text address);
// The sign text: lowercase hexadecimal MD5 of the bytes, bytes in digest order.
String md5Text(const void* data, size_t bytes);

// Stops the main slot's download and starts the query as a kind-3 download
// into the main slot. Does nothing for an empty queryTemplate.
void startServerInfoQuery(NetState& state, Text queryTemplate, Text keyName1, Text keyName2,
                          Text pageAddress, Text signTemplate);

// Read the finished answer in the main slot's buffer. A result code other than
// successValue empties the buffer and changes only resultCode.
void parseServerInfo(NetState& state, Text resultKey, Text successValue, Text imAddressKey,
                     Text imSwitchKey, Text userCaptionKey, Text currentServerKey, Text loginDoneKey,
                     Text pageAddress, Text keyName1, Text keyName2, Text serverNameKey,
                     Text serverAddressKey);
void parseServerInfoShort(NetState& state, Text resultKey, Text successValue, Text imAddressKey);

}  // namespace Nivra
