// One decoder per format; each fills DecodedImageData or returns false.
// Every read is bounded by the input, every write by the frames.
#pragma once

#include <span>

#include "engine/codec/decoded_image.h"

bool DecodePng(std::span<const uint8_t> bytes, DecodedImageData& out);
bool DecodeJpeg(std::span<const uint8_t> bytes, DecodedImageData& out);
bool DecodeTiff(std::span<const uint8_t> bytes, DecodedImageData& out);
bool DecodeGif(std::span<const uint8_t> bytes, DecodedImageData& out);
bool DecodeBmp(std::span<const uint8_t> bytes, DecodedImageData& out);
// A BMP without its 14-byte file header, as icons hold it; `iconMask`
// reads the doubled height and the AND mask after the colour bits.
bool DecodeDib(std::span<const uint8_t> bytes, DecodedImageData& out, bool iconMask);
bool DecodeIco(std::span<const uint8_t> bytes, DecodedImageData& out);
bool DecodeTga(std::span<const uint8_t> bytes, DecodedImageData& out);
bool DecodePcx(std::span<const uint8_t> bytes, DecodedImageData& out);
bool DecodeWbmp(std::span<const uint8_t> bytes, DecodedImageData& out);

// A palette of `count` greys from black to white.
void MakeGreyPalette(DecodedImageData& out, uint32_t count);
