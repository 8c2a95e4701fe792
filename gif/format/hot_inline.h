// The decoding loops' helpers must be inlined: called, they put the loop's
// state in memory (a callee gets the object's address, and every store
// through a pixel pointer may then change it). GCC leaves some out of line
// in the i686 build otherwise.
#pragma once

#if defined(__GNUC__)
#define GIFSTAGE_HOT_INLINE __attribute__((always_inline))
#else
#define GIFSTAGE_HOT_INLINE
#endif
