// The GDI objects the Win32 backend has made and deleted, counted as they
// go: a test that plays display after display checks that they balance.
// Windows itself refuses some deletions (a palette still selected into a
// DC, say): those count apart, as do the regions handed to the system
// (SetWindowRgn), which it deletes itself.
#pragma once

struct TGdiLedger {
  long Made = 0;
  long Deleted = 0;
  long RefusedDeletions = 0;
  long HandedOver = 0;
};

const TGdiLedger& GdiLedger();
