// A client program on the framework alone, for the end-to-end tests: the
// framework's application with a channel, a notification sink and a skin,
// and the main frame of framework_test_client_frame.cpp. Started by the
// stand-in hall.
#include "support/framework_test_client.h"

#include "framework/game_app.h"
#include "framework/game_channel.h"
#include "framework/game_frame.h"
#include "framework/game_skin.h"
#include "framework/notify_sink.h"
#include "platform/display/display.h"

namespace {

class ClientApp : public CGameApp {
 public:
  ClientApp() : CGameApp("Qorv", 21394, 2, 1), channel_(kGameChannelKey, kGameChannelKeyBits, kGameChannelCipher, 0) {
    channel_.SetApp(this);
    sink_.SetApp(this);
  }
  CGameChannel* GetChannel() override { return &channel_; }
  CGameNotifySink* GetNotifySink() override { return &sink_; }
  CGameSkin* GetSkin() override { return &skin_; }

  BOOL InitInstance() override {
    if (!CGameApp::InitInstance()) return FALSE;
    CGameFrameWnd* frame = MakeClientFrame();
    if (!frame->LoadFrame(0, WS_OVERLAPPEDWINDOW)) return FALSE;
    m_pMainWnd = frame;
    frame->SetWindowPos(nullptr, 0, 0, 1024, 700, SWP_NOZORDER);
    frame->ShowWindow(SW_SHOW);
    RegisterGameWindow(frame->m_hWnd);
    return TRUE;
  }

 private:
  CGameChannel channel_;
  CGameNotifySink sink_;
  CGameSkin skin_;
};

ClientApp the_client;

}  // namespace

int main(int argc, char** argv) {
  display::StartHeadless(1024, 768);
  return AfxWinMain(argc, argv);
}
