// The MFC-style classes the framework, the table client and the game layer
// derive from.
//
//   cmd_target.h      CCmdTarget and message maps (BEGIN_MESSAGE_MAP, ON_...)
//   wnd.h             CWnd: dispatch, reflection, creation, geometry, timers
//   win_thread.h      CWinThread and the thread functions
//   win_app.h         CWinApp and AfxWinMain
//   dialog.h          CDialog (modal and modeless), dialog units
//   data_exchange.h   CDataExchange, DDX_Control, DDX_Text, DDX_Check
//   dialog_manager.h  Tab order, Enter and Esc, DefDlgProc
//   frame_wnd.h       CFrameWnd, CControlBar, CDialogBar
//   doc_view.h        CDocument, CView, CFormView, CCreateContext
//   doc_template.h    CDocTemplate, CSingleDocTemplate
//   splitter_wnd.h    CSplitterWnd
//   controls.h        the standard controls and their MFC classes
//   rich_edit.h       CRichEditCtrl and the rich-text control
//   menu.h            CMenu, menus and TrackPopupMenu
//   resource_file.h   our resource files (dialogs, menus, strings, toolbars)
//   resources.h       the program's resources, bitmaps and icons
//   runtime_class.h   CRuntimeClass, DECLARE_DYNCREATE, RUNTIME_CLASS
//   async_socket.h    CAsyncSocket
//   wait_cursor.h     CWaitCursor
#pragma once

#include "platform/afx/async_socket.h"
#include "platform/afx/cmd_target.h"
#include "platform/afx/controls.h"
#include "platform/afx/data_exchange.h"
#include "platform/afx/dialog.h"
#include "platform/afx/doc_template.h"
#include "platform/afx/doc_view.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/menu.h"
#include "platform/afx/resources.h"
#include "platform/afx/rich_edit.h"
#include "platform/afx/runtime_class.h"
#include "platform/afx/splitter_wnd.h"
#include "platform/afx/wait_cursor.h"
#include "platform/afx/win_app.h"
#include "platform/afx/win_thread.h"
#include "platform/afx/wnd.h"
