-- The second demo configuration: appended to the reference configuration
-- (launcher.lua, whose locals it uses), it also builds the confirm window
-- (slot 3) and the server drop-down (slot 1) with the menu items that open
-- it, so that those paths of the launcher run end to end.
local CONFIRM_WIN = 3
local SERVER_WIN = 1
local SERVER_COMBO = 0

-- The player item (its caption from the info answer's "nick") and the server
-- item; both stay hidden until the info server has answered.
lc:addCustomUserMenu(true, 9, "button_user_up.png", "button_user_hover.png", "button_user_up.png", "玩家",
  "nick", "logindone", 2, "blur.png")
lc:addCustomDropDownMenu(true, 8, "button_server_up.png", "button_server_hover.png", "button_server_up.png",
  "server", "name", "url")

-- The confirm window: label 0 a heading, label 1 the question; OK confirms
-- whatever the launcher asked, the close button declines.
local confirmWidth, confirmHeight = 349, 164
lc:newFrameWin(CONFIRM_WIN, title, (lc.screenWidth - confirmWidth) / 2, (lc.screenHeight - confirmHeight) / 2,
  confirmWidth, confirmHeight, 2)
lc:setBackground("confirm_bg.png", CONFIRM_WIN)
lc:addLabel(0, 20, 34, 309, 20, "", "黑体", 0xE8B978, 13, 1, CONFIRM_WIN)
lc:addLabel(1, 20, 56, 309, 56, "", "黑体", 0xC6AA66, 13, 1, CONFIRM_WIN)
onClick(lc:addUserButton(140, 125, 70, 21, "set_ok1.png", "set_ok2.png", "set_ok1.png", CURSOR_ARROW, CONFIRM_WIN),
  function() lc:sendMsg(MSG_CONFIRM, CONFIRM_WIN, 0) end)
lc:addCloseButton(326, 3, 19, 19, "set_close1.png", "set_close2.png", "set_close1.png", CONFIRM_WIN)

-- The server drop-down: label 0 shows the current server, the combo box
-- lists the servers of the info answer, OK changes to the selected one.
local serverWidth, serverHeight = 260, 150
lc:newFrameWin(SERVER_WIN, "选择服务器", (lc.screenWidth - serverWidth) / 2, (lc.screenHeight - serverHeight) / 2,
  serverWidth, serverHeight, 2)
lc:setBackground("server_bg.png", SERVER_WIN)
lc:addLabel(0, 18, 38, 224, 24, "", "黑体", 0xE8B978, 13, 0, SERVER_WIN)
lc:addComboBox(SERVER_COMBO, 20, 72, 220, 200, "黑体", 0, 14, 0, SERVER_WIN)
onClick(lc:addUserButton(95, 114, 70, 21, "set_ok1.png", "set_ok2.png", "set_ok1.png", CURSOR_ARROW, SERVER_WIN),
  function() lc:sendMsg(MSG_CS, SERVER_WIN, SERVER_COMBO) end)
lc:addCloseButton(237, 3, 19, 19, "set_close1.png", "set_close2.png", "set_close1.png", SERVER_WIN)
