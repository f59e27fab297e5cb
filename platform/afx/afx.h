// The MFC-style classes the framework derives from. So far: the window
// object and the thread's main window (CWnd, AfxGetMainWnd), threads with
// their own message loop (CWinThread, AfxBeginThread, AfxEndThread,
// AfxGetThread) and the asynchronous socket (CAsyncSocket) whose
// notifications arrive through a hidden window of the socket's thread.
//
//   runtime_class.h  CRuntimeClass, DECLARE_DYNCREATE, RUNTIME_CLASS
//   win_thread.h     CWinThread and the thread functions
//   async_socket.h   CAsyncSocket
//   wait_cursor.h    CWaitCursor
//   wnd.h            CWnd (the handle so far) and AfxGetMainWnd
#pragma once

#include "platform/afx/async_socket.h"
#include "platform/afx/runtime_class.h"
#include "platform/afx/wait_cursor.h"
#include "platform/afx/win_thread.h"
#include "platform/afx/wnd.h"
