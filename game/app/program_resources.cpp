/*
 * Gathers the dialog, menu, bitmap and icon ids that the program's windows use, grouped by the
 * resource file that has to hold them, and hands the table out as a span. The ids come from the
 * window classes' own constants, so a changed id follows here by itself, while a new window needs
 * its entry added by hand. The tables have static storage, so the span stays valid for the whole
 * run.
 */
#include "game/app/program_resources.h"

// The web pane's page library first: the socket headers define a macro it uses as a name.
#include "game/frame/ad_combat_info_view.h"

#include "engine/host/engine_host_view.h"
#include "framework/comm_wait_dlg.h"
#include "framework/countdown_dlg.h"
#include "framework/game_app.h"
#include "framework/game_skin.h"
#include "framework/panes/game_player_view.h"
#include "framework/uikit/bitmap_btn_dlg.h"
#include "game/dialogs/exit_request_dlg.h"
#include "game/dialogs/exit_vote_dlg.h"
#include "game/dialogs/game_set_dlg.h"
#include "game/dialogs/player_detail_dlg.h"
#include "game/dialogs/result_dlg.h"
#include "mjtable/panes/mj_chat_view.h"
#include "mjtable/panes/mj_frame_wnd.h"
#include "mjtable/panes/mj_operate_view.h"
#include "mjtable/panes/mj_player_view.h"

namespace {

constexpr int kDialogs[] = {
    int(CAdCombatInfoView::kTemplateId), int(CMJChatView2::kTemplateId),    int(CMJOperateView::kTemplateId),
    int(CQVGameTableView::kTemplate),    int(CMJGameFrameWnd::kDialogBarTemplate), int(IDD_COMM_WAIT),
    int(IDD_COUNTDOWN),                  int(CMJGamePlayerView::kTemplateId), int(CGameSetDlg::kTemplateId),
    int(CPlayerDetailDlg::kTemplateId),  int(CMJGameChatView::kTemplateId), int(CBitmapBtnDlg::kTemplateId),
    int(CResultDlg::kTemplateId),        int(CExitVoteDlg::kTemplateId),    int(CExitRequestDlg::kTemplateId),
};
constexpr int kMenus[] = {int(CGamePlayerView::kPersonMenu), int(IDR_SKIN_MENU)};
constexpr int kBitmaps[] = {int(CExitVoteDlg::kDefaultPortrait), int(CBitmapBtnDlg::kDefaultPicture)};
constexpr int kIcons[] = {int(CGameApp::kMissingPortraitIcon), int(CMJGameChatView::kFaceIcon)};

// Each row holds the file name, then dialogs, menus, bitmaps and icons in that order; empty braces
// mean that no id of that kind is needed from the file.
constexpr afx::NeededResourceFile kFiles[] = {
    {"dialogs.rsrc", kDialogs, {}, {}, {}},
    {"menus.rsrc", {}, kMenus, {}, {}},
    {"pictures.rsrc", {}, {}, kBitmaps, kIcons},
};

}  // namespace

std::span<const afx::NeededResourceFile> ProgramResourceFiles() { return kFiles; }
