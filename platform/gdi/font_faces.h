// The FreeType faces behind every font: each font file is opened once and
// each face in it opened once, for the life of the program; the sizes of
// all fonts on a face are FreeType sizes of that one face. FreeType is not
// thread-safe, and a face's active size is shared: every call below, and
// every use of a face, happens under FontEngineLock().
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <mutex>
#include <string>

namespace gdi {

std::mutex& FontEngineLock();

// The one FreeType library; fontconfig is set up with it.
FT_Library FontLibrary();

// The face `index` of a font file, opened on first use; null when the
// file cannot be read as a font (it is not tried again).
FT_Face SharedFace(const std::string& file, int index);

// A size of its own on a shared face, set to `em` pixels high (and
// `width_px` wide when above 0); made current before each use.
class FaceSize {
 public:
  FaceSize(FT_Face face, int em, int width_px);
  ~FaceSize();
  FaceSize(const FaceSize&) = delete;
  FaceSize& operator=(const FaceSize&) = delete;
  bool ok() const { return size_ != nullptr; }
  // The face, with this size current.
  FT_Face Activate() const;
  FT_Face face() const { return face_; }

 private:
  FT_Face face_;
  FT_Size size_ = nullptr;
};

}  // namespace gdi
