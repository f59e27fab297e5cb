/*
 * Lets a document template create both classes at run time.
 */
#include "framework/panes/game_doc.h"

IMPLEMENT_DYNCREATE(CGameDoc, CDocument)
IMPLEMENT_DYNCREATE(CGameView, CView)
