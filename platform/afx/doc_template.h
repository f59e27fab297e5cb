#pragma once
#include "platform/afx/cmd_target.h"
class CDocument;
class CDocTemplate : public CCmdTarget {
 public:
  virtual CDocument* OpenDocumentFile(LPCSTR path) = 0;
};
