// Conversions between the formats that keep each channel in a whole byte
// (R8G8B8, B8G8R8 and the four 32-bit ones): every destination byte is a
// source byte or 0xFF, so a row converts without unpacking channels. These
// are the pairs image decoding and texture uploads meet; the general pixel
// converter gives the same bytes, only slower.
#pragma once

#include "formats/SurfaceFormat.h"

#include <cstdint>

namespace gr {

// Converts n pixels; src and dst need no alignment and must not overlap.
using ByteShuffle = void (*)(uint8_t* dst, const uint8_t* src, int n);

// The conversion from src to dst, or nullptr when either is not a byte
// format or the two are equal (equal formats are a plain copy).
ByteShuffle findByteShuffle(SurfaceFormat src, SurfaceFormat dst);

// The general converter for plain formats of 8 or more bits, which the
// shuffles must agree with.
void convertPlainPixels(void* dst, SurfaceFormat dstFormat, const void* src, SurfaceFormat srcFormat, int n);

} // namespace gr
