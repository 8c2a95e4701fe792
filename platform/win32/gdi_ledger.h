// The GDI objects the Win32 backend has made and deleted, counted as they
// go: a test that plays display after display checks that they balance.
// Windows itself refuses some deletions (a palette still selected into a
// DC, say): those count apart.
#pragma once

struct TGdiLedger {
  long Made = 0;
  long Deleted = 0;
  long RefusedDeletions = 0;
};

const TGdiLedger& GdiLedger();
