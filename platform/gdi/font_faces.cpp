#include "platform/gdi/font_faces.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/lru_map.h"

namespace gdi {

namespace {

// A font file opened once and read where FreeType asks: its faces keep
// the tables they need and read each glyph's outline when they render it.
// (A mapping would cost far more: each glyph touched maps the pages around
// it, megabytes of a large CJK file.) The blocks read lately are kept, so
// that the same characters at another size or style, which a chat line
// asks for at every switch, are read once.
class FontFile {
 public:
  explicit FontFile(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat st {};
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) size_ = size_t(st.st_size);
  }
  ~FontFile() {
    if (fd_ >= 0) close(fd_);
  }
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
  bool ok() const { return fd_ >= 0 && size_ > 0; }

  // A stream of its own for each face (FreeType keeps a position in it).
  FT_Stream NewStream() {
    auto stream = std::make_unique<FT_StreamRec>();
    stream->descriptor.pointer = this;
    stream->size = static_cast<unsigned long>(size_);
    stream->read = Read;
    streams_.push_back(std::move(stream));
    return streams_.back().get();
  }

  static constexpr size_t kBlockBytes = 4096;
  static constexpr size_t kKeptBlocks = 64;

 private:
  // FreeType's read call; a count of 0 asks whether `offset` can be reached.
  static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset > stream->size ? 1 : 0;
    auto* file = static_cast<FontFile*>(stream->descriptor.pointer);
    // Tables read whole as a face opens go past the blocks.
    if (count > kBlockBytes) return file->ReadAt(offset, buffer, count);
    unsigned long done = 0;
    while (done < count) {
      const std::vector<uint8_t>& block = file->BlockAt((offset + done) / kBlockBytes);
      const size_t inside = (offset + done) % kBlockBytes;
      if (inside >= block.size()) break;
      const size_t n = std::min<size_t>(count - done, block.size() - inside);
      std::memcpy(buffer + done, block.data() + inside, n);
      done += static_cast<unsigned long>(n);
    }
    return done;
  }

  unsigned long ReadAt(unsigned long offset, unsigned char* buffer, unsigned long count) const {
    unsigned long done = 0;
    while (done < count) {
      const ssize_t n = pread(fd_, buffer + done, count - done, off_t(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<unsigned long>(n);
    }
    return done;
  }

  // The block, read when it is not kept; short at the end of the file.
  const std::vector<uint8_t>& BlockAt(size_t index) {
    if (const std::vector<uint8_t>* kept = blocks_.Find(index)) return *kept;
    std::vector<uint8_t> block(kBlockBytes);
    block.resize(ReadAt(static_cast<unsigned long>(index * kBlockBytes), block.data(), kBlockBytes));
    blocks_.Put(index, std::move(block));
    return *blocks_.Find(index);
  }

  int fd_ = -1;
  size_t size_ = 0;
  std::vector<std::unique_ptr<FT_StreamRec>> streams_;
  plat::LruMap<size_t, std::vector<uint8_t>> blocks_{kKeptBlocks};
};

struct Registry {
  std::map<std::string, std::unique_ptr<FontFile>> files;
  std::map<std::pair<std::string, int>, FT_Face> faces;
};

// Never destroyed: a thread still drawing at exit keeps its face.
Registry& Faces() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

std::mutex& FontEngineLock() {
  static std::mutex lock;
  return lock;
}

FT_Library FontLibrary() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    FcInit();
    std::atexit([] { FcFini(); });  // hands fontconfig's caches back at exit
    return lib;
  }();
  return library;
}

FT_Face SharedFace(const std::string& file, int index) {
  Registry& r = Faces();
  const auto key = std::make_pair(file, index);
  if (auto it = r.faces.find(key); it != r.faces.end()) return it->second;
  FT_Face face = nullptr;
  if (!file.empty()) {
    std::unique_ptr<FontFile>& f = r.files[file];
    if (!f) f = std::make_unique<FontFile>(file);
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    if (f->ok()) args.stream = f->NewStream();
    if (!args.stream || FT_Open_Face(FontLibrary(), &args, index, &face) != 0) face = nullptr;
  }
  r.faces.emplace(key, face);
  return face;
}

FaceSize::FaceSize(FT_Face face, int em, int width_px) : face_(face) {
  if (!face_ || FT_New_Size(face_, &size_) != 0) {
    size_ = nullptr;
    return;
  }
  FT_Activate_Size(size_);
  FT_Set_Pixel_Sizes(face_, FT_UInt(std::max(width_px, 0)), FT_UInt(em));
}

FaceSize::~FaceSize() {
  if (size_) FT_Done_Size(size_);
}

FT_Face FaceSize::Activate() const {
  FT_Activate_Size(size_);
  return face_;
}

}  // namespace gdi
