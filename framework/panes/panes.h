// The main window's panes and what they stand on:
//
//   pane_app.h         CGamePaneApp: what the panes need of the application
//   pane_messages.h    the messages between the frame and the panes
//   game_form_view.h   CGameFormView: the base of every pane
//   game_table_view.h  CGameTableView: the base of the table views
//   game_doc.h         CGameDoc and CGameView for the document template
#pragma once

#include "framework/panes/game_doc.h"
#include "framework/panes/game_form_view.h"
#include "framework/panes/game_table_view.h"
#include "framework/panes/pane_app.h"
#include "framework/panes/pane_messages.h"
