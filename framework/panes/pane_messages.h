// The window messages the frame and the panes exchange.
#pragma once

#include "platform/win/messages.h"

// The table is entered; the frame sends it to every pane (the advert
// pane's copy carries a heap copy of its page address, which it frees).
constexpr UINT WM_GAME_READY = 0x8164;
// To the chat pane: append markup text (wParam, kept by the sender).
constexpr UINT WM_CHAT_APPEND = 0x81C8;
// To the chat pane: replace the input box's text (wParam).
constexpr UINT WM_CHAT_SET_INPUT = 0x81C9;
// To the chat pane: send face number wParam (from the face picker).
constexpr UINT WM_CHAT_FACE = 0x81CA;
// To the chat pane: open the address wParam.
constexpr UINT WM_CHAT_OPEN_URL = 0x81CB;
// To the chat pane: clear the chat text.
constexpr UINT WM_CHAT_CLEAR = 0x816A;
// To the hall window: show user lParam in the hall (wParam: the frame).
constexpr UINT WM_HALL_SHOW_USER = 0x9108;
// To the player list: a player's answer to a see-hand request.
constexpr UINT WM_SEEHAND_ANSWER = 0x8D1E;
