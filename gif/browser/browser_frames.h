// The decoder's frames as the browser compositor reads them: a view of each
// frame's own buffer and colours, made when the frame is drawn, so that
// nothing is kept beside the frames.
#pragma once

#include "gif/browser/browser_compositor.h"
#include "gif/browser/frame_dependence.h"

class TGifImage;

// StandsAlone is left false: it depends on the frames before.
TBrowserFrameView BrowserViewOf(const TGifImage& frame);

// What TFrameDependence reads of a frame, on a canvas of width x height.
TFrameFootprint FootprintOf(const TBrowserFrameView& frame, int width, int height);

