// The hall's web host on loopback: what the room record's advert and notice
// hosts name, so that a client at the stand-in hall reads its notices and
// shows its advert page from this machine and never reaches out to port 80.
//
//   /notify/game/<game id>.txt      the notice text (GBK, "<notify>" first)
//   /advert/window/<n>/qv.htm       the advert page (UTF-8 HTML)
//   /face/<n>.bmp                   a chat face of the hall's face folder
//   /news.htm                       the page the default notice links to
//
// Anything else is 404. Bounded: one connection at a time, a request head
// of at most kMaxHeadBytes read within kRequestMs, GET and HEAD only. Each
// request is logged with its answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hall {

class HallWeb {
 public:
  static constexpr size_t kMaxHeadBytes = 8192;
  static constexpr int kRequestMs = 2000;

  using Logger = std::function<void(const std::string&)>;

  // `game_id` names the notice; `face_folder` (a Linux path ending in '/')
  // holds the faces the advert page shows. `log` is called on the web's
  // thread.
  HallWeb(int32_t game_id, std::string face_folder, Logger log);
  ~HallWeb();
  HallWeb(const HallWeb&) = delete;
  HallWeb& operator=(const HallWeb&) = delete;

  // Listens on 127.0.0.1 at a free port; false with the reason.
  bool Start(std::string* error);
  // "127.0.0.1:<port>": the host the room record names.
  std::string Host() const;
  uint16_t Port() const { return port_; }

  // The notice text, GBK markup that starts with "<notify>".
  void SetNotice(std::string gbk_text);
  std::string Notice() const;

  // The notice the hall serves unless told otherwise: a welcome in large
  // bold text and a link to this host's news page.
  static std::string DefaultNotice(const std::string& host);

 private:
  struct Reply {
    int status = 404;
    std::string type = "text/plain";
    std::string body = "not found";
  };
  void Run();
  void Handle(int fd);
  Reply Answer(const std::string& path) const;
  std::string AdvertPage(const std::string& window) const;

  const int32_t game_id_;
  const std::string face_folder_;
  const Logger log_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::string notice_;
};

}  // namespace hall
