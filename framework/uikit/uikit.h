// The framework's window controls: the chat text control and its markup,
// the skinned button, the skinned splitter's bars, the wait bar, the link
// label, the gradient painter, the owner-drawn menus, the sliding notice
// popup and the see-hand request popup on it, the web control of the panes
// the chat's face picker and the list laid out from column specs. They
// depend on the afx classes and GDI only, and reach the application through
// IKitApplication.
#pragma once

#include "framework/uikit/back_painter.h"
#include "framework/uikit/bitmap_btn_dlg.h"
#include "framework/uikit/chat_markup.h"
#include "framework/uikit/chat_rich_edit.h"
#include "framework/uikit/html_ctrl.h"
#include "framework/uikit/face_picker_wnd.h"
#include "framework/uikit/hyperlink_static.h"
#include "framework/uikit/kit_application.h"
#include "framework/uikit/owner_draw_menu.h"
#include "framework/uikit/skin_button.h"
#include "framework/uikit/skin_splitter_wnd.h"
#include "framework/uikit/slide_popup_dlg.h"
#include "framework/uikit/sort_list_ctrl.h"
#include "framework/uikit/wait_bar.h"
