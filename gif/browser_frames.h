// The decoder's frames as the browser compositor reads them: a view of each
// frame's own buffer and colours, made when the frame is drawn, so that
// nothing is kept beside the frames.
#pragma once

#include "gif/browser_compositor.h"

class TGifImage;

TBrowserFrameView BrowserViewOf(const TGifImage& frame);
