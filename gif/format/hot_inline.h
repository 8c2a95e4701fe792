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

// The fast paths' hot loop (lzw::HistoryDecoder::Run) at one fixed place in
// the 64-byte lines of code: the front end fetches and caches decoded
// instructions by those lines, and where the loop's branches fall in them
// moves a small file's load by 7 to 18% with the same instructions, as
// whatever is linked before the loop shifts it by 16 bytes. The decoder's
// other functions start a line (CMakeLists.txt); this one is pinned: in
// 64-bit builds 16 bytes into a line, for small files the fastest of the
// four places measured (the pad before the entry is never run); in the
// i686 build at a line's start.
//
// In 64-bit builds it also lies within one 4 KiB page: its hot code is two
// stretches about 1 KiB apart (the roots, and the table codes' copies), and
// the same instructions ran 5 to 10% slower wherever the linker put a page
// boundary between them. Starting a 2 KiB block holds the function whole
// (under 2 KiB, with g++ and clang at -O2 and -O3) in one page, for at
// most 2 KiB of padding.
#if defined(__GNUC__) && defined(__x86_64__)
#define GIFSTAGE_HOT_LOOP_PLACED __attribute__((aligned(2048), patchable_function_entry(16, 16)))
#elif defined(__GNUC__) && defined(__i386__)
#define GIFSTAGE_HOT_LOOP_PLACED __attribute__((aligned(64)))
#else
#define GIFSTAGE_HOT_LOOP_PLACED
#endif
