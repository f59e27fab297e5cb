// The document and view classes the game's document template names. They
// carry no game state: the panes and the application hold it.
#pragma once

#include "platform/afx/doc_view.h"

class CGameDoc : public CDocument {
  DECLARE_DYNCREATE(CGameDoc)
};

class CGameView : public CView {
  DECLARE_DYNCREATE(CGameView)

 public:
  void OnDraw(CDC*) override {}
};
