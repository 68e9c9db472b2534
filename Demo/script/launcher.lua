-- The demo operator's configuration script: the launcher's reference
-- configuration. The site's port is stamped into `port` (scripts/run.sh) once
-- the demo site is listening; everything else is the operator's data.
local lc = _launcher

local mcver = "14051401"
local port = "@PORT@"
local gkey = "vurn"
local signSecret = "5f1d3c9a7e2b4d6081a3c5e7092b4d6f"

-- The platform (login, server list, services) and the game-admin hosts.
local platform = "http://127.0.0.1:" .. port
local dlurl = platform .. "/dl?s="
local entry = platform .. "/gamelogin_m.html?src="
local logout = platform
local regurl = platform .. "/idreg"
local servers = platform .. "/zonelist_m.html?src="
local gamepage = "http://localhost:" .. port
local gamepage2 = "http://127.0.0.2:" .. port
local gamepage3 = platform .. "/game_login.php"
local weburl = platform .. "/index.html"
local bbsurl = platform .. "/forum/index.html"
local chargeurl = platform .. "/pay?gkey=" .. gkey
local faqurl = platform .. "/cs/create?type=game&gamekey=" .. gkey
local introurl = platform .. "/gameinfo.html"
local pluginurl = platform .. "/plugin/nivrasetup.exe"
local mcurl = platform .. "/client/" .. lc.exeName
local mcmd5url = mcurl .. ".md5"
local channelurl = platform .. "/channel?app=" .. gkey .. "&term=2&install=2&eno="

local bgWidth, bgHeight = 1022, 610
local pageX, pageY, pageWidth, pageHeight = 67, 42, 708, 557

local CURSOR_ARROW = 0
local CURSOR_HAND = 1

local MSG_CS = 1024 + 100
local MSG_LOGOFF = 1024 + 101
local MSG_SETBOSS = 1024 + 102
local MSG_CONFIRM = 1024 + 103
local MSG_CLOSEFRM = 1024 + 104
local MSG_SETUPPLUGIN = 1024 + 105

local BOSS_WIN = 2
local PLUGIN_WIN = 4
local PLUGIN2_WIN = 5
local COPYING_WIN = 6
local check_hotkey_id = 0

local title = "Vurn Online"

-- 1. Names and the desktop shortcut.
lc.title = title
lc.appName = "vurn"
lc.useCurrentPath = false
lc:createShortcut(title)

-- 2. Registering the browser plugins is not this program's job: leave at once.
local args = lc.cmd
local lowerArgs = string.lower(args)
if string.find(lowerArgs, "/regserver", 1, true) then
  lc:abort()
  return
end

-- 3. Self-update roles: copy the fresh download over the old program, or
-- delete the download once the old program runs again.
if string.find(lowerArgs, "/copy", 1, true) then
  lc:copyTo((string.gsub(args, "/copy ", "")))
  args = ""
end
if string.find(lowerArgs, "/delete", 1, true) then
  lc:deleteFile((string.gsub(args, "/delete ", "")))
  args = ""
end

-- 4. The main window.
lc.resizable = true
lc.maximAtStart = true
lc.borderWidth = 2
lc.borderColor = 0x806142
lc:setMinSize(970, 700)

-- 5. The info server: the page key goes into the query and into the signed text.
lc:setInfoServer(platform .. "/geturl?gkey=" .. gkey .. "&skey={skey}&type=im&sign={sign}&version=" .. mcver,
  "skey", "sid", "errno", "0", gkey .. "{skey}" .. "im" .. signSecret)

-- 6. The IM window.
lc:setIMParams(0, 0, 440, 417, 0x2A2726, 0xFFFFFF, "幼圆", "正在和您通话")
lc:setIMTitleBg("im_bg.png")
lc:setIMCloseButton("im_close.png", "im_closehover.png", 3, 4)

-- 7. The main window's title strip and buttons.
lc:setCustomMenuBarMargins(24, 150, 97, 2)
lc:setCustomTitleBarIcon("logo.png")
lc:setCustomTitleBarBackground("bg_top_l.png", "bg_top_m.png", "bg_top_r.png")
lc:addCustomTrayButton(4, "tray01.png", "tray02.png", "tray03.png")
lc:addCustomMinButton(3, "mini01.png", "mini02.png", "mini03.png")
lc:addCustomMaxButton(2, "max01.png", "max02.png", "max03.png")
lc:addCustomRestoreButton(2, "restore01.png", "restore02.png", "restore03.png")
lc:addCustomCloseButton(1, "gameclose01.png", "gameclose02.png", "gameclose03.png")

-- 8. The own menu row, all on the right.
lc:addCustomIMMenu(true, 7, "button_im_up.png", "button_im_hover.png", "button_im_up.png", "VIP专线", "url", "",
  2, "blur.png")
lc:addCustomRefreshMenu(true, 6, "button_refresh_up.png", "button_refresh_hover.png", "button_refresh_up.png",
  "刷新", 2, "blur.png")
lc:addCustomURLMenu(true, 3, 0, weburl, "button_web_up.png", "button_web_hover.png", "button_web_up.png", "官网",
  2, "blur.png")
lc:addCustomURLMenu(true, 2, 0, bbsurl, "button_bbs_up.png", "button_bbs_hover.png", "button_bbs_up.png", "论坛",
  2, "blur.png")
lc:addCustomBossMenu(true, 1, "BUTTON_BOSS_UP.png", "BUTTON_BOSS_hover.png", "BUTTON_BOSS_UP.png", "老板键",
  2, "blur.png")

-- A user button's click handler; a window that does not exist gives no button.
local function onClick(button, handler)
  if button then button.onClick = handler end
end

-- 9. The launcher window, centred on the screen.
lc:resize(lc.screenWidth / 2 - bgWidth / 2, lc.screenHeight / 2 - bgHeight / 2, bgWidth, bgHeight)
lc:setBackground("bg.png", 0)
lc:addCloseButton(791, 0, 61, 41, "close1.png", "close2.png", "close3.png")
lc:addMinimizeButton(760, 0, 27, 40, "min1.png", "min2.png", "min3.png")
onClick(lc:addUserButton(7, 43, 59, 17, "clear1.png", "clear2.png", "clear1.png", CURSOR_HAND),
  function() lc:cleanCache() end)
local navigation = {
  { 197, "web", weburl },
  { 311, "charge", chargeurl },
  { 428, "bbs", bbsurl },
  { 540, "faq", faqurl },
  { 654, "intro", introurl },
}
for _, item in ipairs(navigation) do
  local x, name, url = item[1], item[2], item[3]
  onClick(lc:addUserButton(x, 18, 70, 16, name .. "1.png", name .. "2.png", name .. "3.png", CURSOR_HAND),
    function() lc:browse(url) end)
end

-- 10. The boss-key window.
local bossWidth, bossHeight = 349, 164
lc:newFrameWin(BOSS_WIN, "老板键", (lc.screenWidth - bossWidth) / 2, (lc.screenHeight - bossHeight) / 2,
  bossWidth, bossHeight, 2)
lc:setBackground("setboss_bg.png", BOSS_WIN)
onClick(lc:addUserButton(245, 69, 70, 21, "set_ok1.png", "set_ok2.png", "set_ok1.png", CURSOR_ARROW, BOSS_WIN),
  function() lc:sendMsg(MSG_SETBOSS, BOSS_WIN, check_hotkey_id) end)
lc:addCloseButton(330, 3, 19, 19, "set_close1.png", "set_close2.png", "set_close1.png", BOSS_WIN)
lc:addCheckBox(check_hotkey_id, 51, 112, 15, 15, BOSS_WIN)
lc:addHotkeyBox(check_hotkey_id, 132, 68, 100, 20, "黑体", 0xfff064, 12, 0xffff00, BOSS_WIN)

-- 11. The plugin setup offer.
local pluginWidth, pluginHeight = 356, 238
local function centredFrame(id, width, height, kind)
  lc:newFrameWin(id, title, (lc.screenWidth - width) / 2, (lc.screenHeight - height) / 2, width, height, kind)
end
centredFrame(PLUGIN_WIN, pluginWidth, pluginHeight, 0)
lc:setBackground("plugin1_bg.png", PLUGIN_WIN)
onClick(lc:addUserButton(0, 33, 356, 205, "plugin1_ok1.png", "plugin1_ok2.png", "plugin1_ok3.png", CURSOR_ARROW,
  PLUGIN_WIN), function() lc:sendMsg(MSG_SETUPPLUGIN, PLUGIN_WIN, 0) end)
lc:addCloseButton(320, 10, 23, 23, "plugin_close1.png", "plugin_close2.png", "plugin_close1.png", PLUGIN_WIN)

-- 12. The plugin setup under way.
centredFrame(PLUGIN2_WIN, pluginWidth, pluginHeight, 0)
lc:setBackground("plugin2_bg.png", PLUGIN2_WIN)
lc:addCloseButton(320, 10, 23, 23, "plugin_close1.png", "plugin_close2.png", "plugin_close1.png", PLUGIN2_WIN)
lc:addCloseButton(0, 33, 356, 205, "plugin2_close.png", "plugin2_close.png", "plugin2_close.png", PLUGIN2_WIN)

-- 13. The start-up copy of the game files.
centredFrame(COPYING_WIN, 325, 149, 1)
lc:setBackground("copybg.png", COPYING_WIN)
lc:addCloseButton(297, 5, 23, 23, "plugin_close1.png", "plugin_close2.png", "plugin_close1.png", COPYING_WIN)
lc:addProgressBar(0, 19, 109, 288, 14, "黑体", 0xffffff, 14, 1, "copypg1.png", "copypg2.png", COPYING_WIN)

-- 14. The game loader and the game pages.
lc:setLoader("nivra3d.lod", false)
lc:setKickFunc("back_login")
lc:setQuietURLs(gamepage, gamepage2, gamepage3)

-- 15. The start page. The program's name may carry ".exe" or not, and a
-- bracketed digit that browsers add to repeated downloads.
if string.len(args) > 3 then
  -- An address was passed (from a web page or the command line).
  local address = args
  address = string.gsub(address, "%-url", "")
  address = string.gsub(address, " %-u", "")
  address = string.gsub(address, "\"", "")
  address = string.gsub(address, " ", "")
  if string.find(address, entry, 1, true) or string.find(address, servers, 1, true)
      or string.find(address, logout, 1, true) then
    lc:setFrameURLs(entry, servers, logout, regurl)
    lc:setExitURL(servers)
    lc:addWebWindow(pageX, pageY, pageWidth, pageHeight, address, 2, true)
  else
    lc:startGame(address)
  end
else
  local name = string.gsub(lc.exeName, "(%[%d%])", "")
  name = string.gsub(name, "%.[eE][xX][eE]$", "")
  lc:setFrameURLs(entry, servers, logout)
  lc:setFrameURLs(dlurl)
  lc:setExitURL(servers)
  local download = string.match(name, "^[^-]*-(.*)$")
  if download then
    -- A download build: the landing page of that download.
    lc:addWebWindow(pageX, pageY, pageWidth, pageHeight, dlurl .. download, 2, true)
  else
    local channel = string.match(name, "^[^-_]*_(.*)$")
    if channel then
      -- A channel build: report the channel with the adapter address.
      local eno = string.sub(channel, 1, 10)
      local mac = lc:getMACAddress()
      entry = entry .. "?eno=" .. eno .. "&mac=" .. mac
      lc:reportChannel(channelurl .. eno .. "&mac=" .. mac)
    end
    lc:addWebWindow(pageX, pageY, pageWidth, pageHeight, entry, 2, true)
    lc:checkMC(mcurl, mcmd5url)
  end
end

-- 16. The browser-plugin installer.
lc:setupPlugin(pluginurl)

-- 17. The main window's size, chosen by the screen's area.
local mainSizes = {
  [480000] = { 800, 500 },
  [786432] = { 1000, 700 },
  [997056] = { 1000, 800 },
  [1228800] = { 1100, 900 }, [1310720] = { 1100, 900 },
  [921600] = { 1150, 650 }, [983040] = { 1150, 650 }, [1024000] = { 1150, 650 }, [1044480] = { 1150, 650 },
  [1049088] = { 1350, 850 }, [1296000] = { 1350, 850 }, [1440000] = { 1350, 850 },
  [1638400] = { 1350, 850 }, [1764000] = { 1350, 850 }, [2073600] = { 1350, 850 },
}
local screenWidth, screenHeight = lc.screenWidth, lc.screenHeight
if not screenWidth or not screenHeight then
  lc.width, lc.height = 700, 550
else
  local size = mainSizes[screenWidth * screenHeight] or { 1000, 700 }
  lc.width, lc.height = size[1], size[2]
end

-- 18. The game hall: its installer while the hall is missing (the installer
-- writes the key looked for here), and the link that forwards the game's
-- hall messages to it.
local hallKey = "Software\\NivraDemoHall"
lc:download(platform .. "/hall/hall.exe", "/install " .. hallKey, hallKey)
lc:createMorvelClient(gkey)
