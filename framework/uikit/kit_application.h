// What the kit's popups ask of the application (names, portraits, sounds).
// The framework's application implements it; the kit never sees the
// framework's objects.
#pragma once

#include "platform/core/cstring.h"

class IKitApplication {
 public:
  virtual ~IKitApplication() = default;
  // Empty when the user is unknown.
  virtual CString GetNameByUserId(DWORD user) = 0;
  // The portrait folder, ending in a separator.
  virtual CString GetPortraitDir() = 0;
  // 0 when the user has none.
  virtual int GetPortraitId(DWORD user) = 0;
  virtual void PlaySoundResource(UINT id) = 0;
};
