// The framework's test client program, in two files: the frame's panes
// and the channel's sockets do not meet in one file.
#pragma once

class CGameFrameWnd;

CGameFrameWnd* MakeClientFrame();
