#pragma once
// Internal to the browser host: the user scripts it puts into every page, and
// the names of their message channels.
//
// Two worlds:
//  - the page's own world gets window.external, whose calls post to the
//    channel "nivraExternal". Pages can reach that channel themselves, so its
//    messages are checked against the three shapes window.external sends.
//  - the host's private script world "nivra" (invisible to pages) runs the
//    frame reporter: the top frame posts {start: true} once per document, and
//    every frame posts {path, params} when its param elements appear or change,
//    and {path, params: null} when its document goes away. The path lists the
//    frame's index among its parent's frames, from the top down ([] is the
//    top frame); the indexes come from window.frames, which stays readable
//    across origins.

namespace Nivra {

constexpr char kExternalChannel[] = "nivraExternal";
constexpr char kFrameChannel[] = "nivraFrame";
constexpr char kHostWorld[] = "nivra";

constexpr char kExternalScript[] = R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.nivraExternal;
  if (!channel) return;
  // document.open() keeps the window, and this script runs again: keep ours.
  var present = Object.getOwnPropertyDescriptor(window, 'external');
  if (present && !present.configurable) return;
  function text(args, name) {
    if (args.length < 1) throw new TypeError(name + ' needs a text');
    return String(args[0]);
  }
  var external = Object.freeze({
    ismc: true,
    getNewMsg: function () { channel.postMessage({call: 'getNewMsg'}); },
    getGsName: function () { channel.postMessage({call: 'getGsName', text: text(arguments, 'getGsName')}); },
    consoleMsg: function () { channel.postMessage({call: 'consoleMsg', text: text(arguments, 'consoleMsg')}); }
  });
  Object.defineProperty(window, 'external', {value: external, enumerable: true});
})();)JS";

constexpr char kFrameScript[] = R"JS((function () {
  'use strict';
  var channel = window.webkit.messageHandlers.nivraFrame;
  if (window === window.top) channel.postMessage({start: true});
  function framePath() {
    var steps = [], w = window;
    while (w !== w.parent) {
      var parent = w.parent, i = 0;
      while (i < parent.length && parent[i] !== w) ++i;
      steps.unshift(i);
      w = parent;
    }
    return steps;
  }
  var lastPath = framePath(), lastSent = null, queued = false;
  function report() {
    queued = false;
    var list = [], tags = document.getElementsByTagName('param');
    for (var i = 0; i < tags.length; ++i) {
      var name = tags[i].getAttribute('name'), value = tags[i].getAttribute('value');
      if (name !== null && value !== null) list.push([name, value]);
    }
    var path = framePath(), sent = JSON.stringify([path, list]);
    if (sent === lastSent) return;
    lastPath = path;
    lastSent = sent;
    channel.postMessage({path: path, params: list});
  }
  function queue() {
    if (queued) return;
    queued = true;
    Promise.resolve().then(report);
  }
  new MutationObserver(queue).observe(document, {childList: true, subtree: true, attributes: true,
                                                 attributeFilter: ['name', 'value']});
  window.addEventListener('pagehide', function () {
    channel.postMessage({path: lastPath, params: null});
    lastSent = null;
  });
  window.addEventListener('pageshow', queue);
  queue();
})();)JS";

// Hides the scroll bars of the top frame (the 's' switch cleared); the page
// still scrolls.
constexpr char kNoScrollBarsSheet[] =
    "::-webkit-scrollbar { display: none !important; width: 0 !important; height: 0 !important; }";

}  // namespace Nivra
