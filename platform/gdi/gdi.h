// What platform/gdi offers: device contexts over 32-bit software surfaces,
// bitmaps and DIB sections, block transfers and stretching, pens, brushes
// and shapes, regions and clipping, fonts and GBK text through FreeType and
// fontconfig, picture files (BMP and PNG), screen metrics, MFC's GDI wrapper classes, the
// painting of windows (update regions, WM_PAINT, window device contexts), and
// 64-bit rectangles for coordinates that may leave the int range.
#pragma once

#include "platform/core/rect.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi_classes.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/geometry.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/picture_file.h"
#include "platform/gdi/regions.h"
#include "platform/gdi/screen.h"
#include "platform/gdi/text.h"
#include "platform/gdi/wide_geometry.h"
