// LZW as GIF uses it, apart from any file or control: the table's sizes, the
// rule by which codes add entries and grow wider, the bit reader, the fast
// paths' two string tables and their decoder of runs. The fast paths
// (fast_paths.h) are built from these pieces, and so are the straightforward
// rules the tests hold them to (tests/oracles/); gif/README.md works
// examples of the runs and the chunked strings.
//
// Codes are read least significant bit first. With minimum code size m,
// codes below ClearCode = 2^m stand for themselves (roots); ClearCode resets
// the table and the width, EndCode = ClearCode + 1 ends the data; the codes
// after them name strings of the table. Every code but the first after a
// Clear adds an entry: the previous code's string followed by the first
// index of this code's string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "gif/format/hot_inline.h"

namespace lzw {

constexpr uint32_t kTableSize = 4096;
constexpr uint32_t kMaxCodeSize = 12;
// Larger minimum code sizes put the first free code beyond the table.
constexpr uint32_t kMaxMinCodeSize = 11;
// The previous code after a Clear: there is none, and the next code adds
// nothing.
constexpr uint32_t kNoCode = kTableSize;

// The word a frame's fast path decodes with (chunked strings, a bit buffer
// of a machine word, strings written end to end and copied into the rows in
// runs). Fast is the build's own choice, Fast64 or Fast32; both are built
// everywhere so that either can be tested on any machine.
enum class Path { Fast, Fast64, Fast32 };

// The code width and the table's fill, and the rule that changes them.
struct Codes {
  // min_code_size is at most kMaxMinCodeSize. With grows_after_first, the
  // first code after a Clear grows the width when the next free code is
  // already at its limit, as it is for minimum code sizes 0 and 1
  // (GifQuirks::SmallCodeSizesKeepTheirWidth off); otherwise the width
  // grows only when an entry reaches the limit.
  explicit Codes(uint32_t min_code_size, bool grows_after_first = false)
      : MinCodeSize(min_code_size), ClearCode(1u << min_code_size), EndCode(ClearCode + 1),
        FirstGrowAt(grows_after_first ? 1u << (min_code_size + 1) : UINT32_MAX), Width(min_code_size + 1) {}

  const uint32_t MinCodeSize;
  const uint32_t ClearCode;
  const uint32_t EndCode;
  // The next free code at which the first code after a Clear grows the
  // width (UINT32_MAX: never); at most EndCode + 1 for sizes 0 and 1 only.
  const uint32_t FirstGrowAt;
  uint32_t Width;          // of the next code to read
  uint32_t Limit = 0;      // the width grows when Next reaches it
  uint32_t Next = 0;       // the next free entry; kTableSize once full
  uint32_t Old = kNoCode;  // the previous code

  void Clear() {
    Next = EndCode + 1;
    Width = MinCodeSize + 1;
    Limit = 1u << Width;
    Old = kNoCode;
  }
  // A code that names no string yet: beyond the next free entry, or any
  // table code right after a Clear.
  bool NamesNoString(uint32_t code) const { return code > EndCode && (code > Next || Old == kNoCode); }
  // The code whose string's first index ends the entry that code adds: for
  // the code not yet in the table (code == Next), the previous string's.
  uint32_t FirstFrom(uint32_t code) const { return code < Next ? code : Old; }

  // The add-and-grow step of every code that names a string, before its
  // string is written: the entry it adds, then the width of the next code,
  // one bit more once the next free code needs it, up to 12. Once the table
  // is full it is used as it stands until the next Clear (a "deferred
  // clear"): the entry goes into the spare slot past the codes, which
  // nothing reads, so that adding needs no test.
  template <class Table>
  void AddAndGrow(Table& table, uint32_t code) {
    if (Old != kNoCode) {
      table.Add(Next < kTableSize ? Next : kTableSize, Old, table.First(FirstFrom(code)));
      if (Next < kTableSize && ++Next == Limit && Width < kMaxCodeSize) {
        ++Width;
        Limit *= 2;
      }
    } else if (Next >= FirstGrowAt) {
      ++Width;
      Limit *= 2;
    }
    Old = code;
  }
};

// The fast paths' machine word: 64 bits where registers hold them, 32 on a
// 32-bit target (the i686 DLL), where 64-bit shifts cost several
// instructions and two registers of the few there are.
using NativeWord = std::conditional_t<sizeof(void*) >= 8, uint64_t, uint32_t>;

// Codes least significant bit first from a run of bytes, through a buffer of
// one Word refilled a Word at a time where one is left: 8 bytes give 56 bits
// or more (four 12-bit codes), 4 bytes 24 or more (two).
template <class Word>
class WordBitReader {
 public:
  static constexpr unsigned kBits = 8 * sizeof(Word);
  WordBitReader(const uint8_t* data, size_t size) : start_(data), p_(data), end_(data + size) {}
  // The next code of n bits, or none (false) when the data end first; then
  // the partial code's bits count as consumed.
  bool Read(unsigned n, uint32_t& code) {
    if (count_ < n && !Refill(n)) return false;
    code = static_cast<uint32_t>(bits_) & ((1u << n) - 1);
    bits_ >>= n;
    count_ -= n;
    return true;
  }
  size_t BitsConsumed() const { return static_cast<size_t>(p_ - start_) * 8 - count_; }

  // Holds at least n bits (n <= 12), or false when the data end first; then
  // the partial code's bits count as consumed.
  bool Refill(unsigned n) {
    if (end_ - p_ >= static_cast<ptrdiff_t>(sizeof(Word))) {
      Word word;
      std::memcpy(&word, p_, sizeof word);  // little-endian hosts only, like the file format
      bits_ |= word << count_;
      // Whole bytes only: count_ + 8 * taken is count_ | (kBits - 8).
      p_ += (kBits - 1 - count_) >> 3;
      count_ |= kBits - 8;
      return true;
    }
    while (count_ <= kBits - 8 && p_ < end_) {
      bits_ |= static_cast<Word>(*p_++) << count_;
      count_ += 8;
    }
    if (count_ >= n) return true;
    p_ = end_;
    bits_ = 0;
    count_ = 0;
    return false;
  }

  // Open to HistoryDecoder, which holds them in locals while it runs and
  // refills through Refill only near the end of the data.
  const uint8_t* start_;
  const uint8_t* p_;
  const uint8_t* end_;
  Word bits_ = 0;
  unsigned count_ = 0;
};

// Room a string takes when written in chunks of Word: its length rounded up.
template <class Word = uint64_t>
constexpr int32_t ChunkedLength(int32_t length) {
  return (length + static_cast<int32_t>(sizeof(Word)) - 1) & ~static_cast<int32_t>(sizeof(Word) - 1);
}

// The fast paths' table. A code's string is kept in chunks of one Word (8
// indices, or 4 on a 32-bit target) so that it is written a Word at a time:
// Tail holds the indices past the string's anchor, the longest prefix whose
// length is a multiple of the chunk (1 to a chunk's indices, first lowest);
// the anchor holds the chunk before those in its own Tail, and so on down.
template <class Word = uint64_t>
struct ChunkedTable {
  static constexpr uint32_t kChunk = sizeof(Word);
  // Apart, so that walking a string's chunks (anchors and tails) touches
  // only what it needs: the whole table does not fit a first-level cache.
  Word Tail[kTableSize + 1];
  uint16_t Anchor[kTableSize + 1];
  uint16_t Length[kTableSize + 1];
  uint8_t FirstIndex[kTableSize + 1];
  // One string, and its last chunk's bytes past it.
  uint8_t Scratch[kTableSize + kChunk];
  // The roots 0 to RootsSet - 1 are in place: adding writes only past the
  // end code, so they stay from one stream to the next.
  uint32_t RootsSet = 0;

  void SetRoots(uint32_t clear_code) {
    for (uint32_t c = RootsSet; c < clear_code; ++c) {
      Tail[c] = static_cast<Word>(c & 0xFF);
      Anchor[c] = 0;
      Length[c] = 1;
      FirstIndex[c] = static_cast<uint8_t>(c);
    }
    RootsSet = clear_code;
  }
  // Entry slot: the string of old followed by suffix.
  void Add(uint32_t slot, uint32_t old, uint8_t suffix) {
    const uint32_t length = Length[old];
    const uint32_t in_tail = length & (kChunk - 1);
    Tail[slot] = in_tail == 0 ? suffix : Tail[old] | static_cast<Word>(suffix) << (8 * in_tail);
    Anchor[slot] = in_tail == 0 ? static_cast<uint16_t>(old) : Anchor[old];
    Length[slot] = static_cast<uint16_t>(length + 1);
    FirstIndex[slot] = FirstIndex[old];
  }
  uint8_t First(uint32_t code) const { return FirstIndex[code]; }
  // Writes the string of code at out, a chunk at a time from its end
  // backwards; out must have room for ChunkedLength of it. Bytes past the
  // string's end are overwritten.
  void WriteChunks(uint32_t code, uint8_t* out) const {
    int32_t at = (Length[code] - 1) & ~static_cast<int32_t>(kChunk - 1);
    for (;;) {
      std::memcpy(out + at, &Tail[code], kChunk);
      if (at == 0) return;
      code = Anchor[code];
      at -= static_cast<int32_t>(kChunk);
    }
  }
};

// Why decoding stopped.
enum class Stop {
  EndCode,              // the end code
  DataEnd,              // the data ran out; a partial last code is dropped
  NoString,             // a code that names no string: what came before it stays
  SinkDone,             // the sink took all it wanted
  FirstCodeNotClear,    // the first code (or its absence) was not a Clear
  MinCodeSizeTooLarge,  // past kMaxMinCodeSize: nothing is read
};

// The table of a stream decoded whole into one run of indices. Each string
// the table names is already in the run: an entry is the previous string
// followed by the first index of the string after it, and those two lie end
// to end where they were written. So an entry is only where its string
// starts in the run and its length, and writing it is a copy from there.
struct HistoryTable {
  uint32_t Start[kTableSize + 1];
  uint16_t Length[kTableSize + 1];
};

// The bytes a string copy moves at a time: 16 on a 64-bit target, one
// vector register's move (x86-64 has SSE2 always), 8 on the i686 target,
// which has no vector registers by default and moves 16 bytes as four
// words. Written out as the chunk rather than left to the vectorizer, which
// at -O3 makes a loop of 8-byte moves one of 16 behind a test for overlap,
// the 8-byte loop kept after it: more code in the hot loop, for strings
// mostly of one or two chunks.
constexpr size_t kCopyChunk = sizeof(void*) >= 8 ? 16 : 8;
// The chunk as one value: 16 bytes a 64-bit target moves in one vector
// register; on the i686 target the 64-bit word, which it keeps in a pair of
// registers.
struct CopyBytes16 {
  uint8_t Bytes[16];
};
using CopyChunk = std::conditional_t<kCopyChunk == 16, CopyBytes16, uint64_t>;
static_assert(sizeof(CopyChunk) == kCopyChunk);

// Bytes a run needs past the indices it is asked for: its last string may
// go on by a whole table's string, and copies move kCopyChunk bytes at a
// time.
constexpr size_t kRunSlack = kTableSize + kCopyChunk;

// The fast paths' decoder: codes from a WordBitReader of the given Word,
// strings copied within the run being written (HistoryTable). Run is the hot
// loop; whoever places the indices asks for runs that end where anything
// else must happen (the end of an interlace pass, of the image).
template <class Word>
class HistoryDecoder {
 public:
  // out holds the whole run: as many indices as will be asked for, and
  // kRunSlack bytes more.
  HistoryDecoder(HistoryTable& table, uint32_t min_code_size, const uint8_t* data, size_t size, uint8_t* out,
                 bool grows_after_first = false)
      : table_(table), codes_(min_code_size, grows_after_first), reader_(data, size), out_(out) {}
  // Reads the first code: true when it is the Clear code, which it applies.
  bool Start() {
    uint32_t code;
    if (!reader_.Read(codes_.Width, code) || code != codes_.ClearCode) return false;
    codes_.Clear();
    return true;
  }
  // Decoding from the first code as after a Clear, where the stream does not
  // start with one (and the caller lets it): the reader back at the start.
  void StartWithoutClear() {
    reader_ = WordBitReader<Word>(reader_.start_, static_cast<size_t>(reader_.end_ - reader_.start_));
    codes_.Clear();
  }
  // Reads one code and leaves it: the code after the last string a sink
  // took. Says why decoding stops there: DataEnd when the data end first,
  // EndCode for the end code, SinkDone for any other.
  Stop ReadLast() {
    uint32_t code;
    if (!reader_.Read(codes_.Width, code)) return Stop::DataEnd;
    return code == codes_.EndCode ? Stop::EndCode : Stop::SinkDone;
  }
  size_t BitsConsumed() const { return reader_.BitsConsumed(); }
  // Indices written so far, from out[0].
  size_t Written() const { return pos_; }

  // Decodes codes and writes their strings on from out[Written()] until
  // `until` indices or more are written, or decoding stops. True when it
  // reached `until`; otherwise stopped says why decoding stopped. Placed
  // where it runs fastest (hot_inline.h).
  GIFSTAGE_HOT_LOOP_PLACED bool Run(const size_t until, Stop& stopped) {
    constexpr unsigned kBits = 8 * sizeof(Word);
    // Locals, so that they stay in registers: byte stores may alias any
    // member.
    uint32_t* const starts = table_.Start;
    uint16_t* const lengths = table_.Length;
    uint8_t* const out = out_;
    const uint8_t* p = reader_.p_;
    const uint8_t* const end = reader_.end_;
    Word bits = reader_.bits_;
    unsigned count = reader_.count_;
    uint32_t width = codes_.Width, next = codes_.Next;
    uint32_t grow_at = 1u << width;  // always 1 << width: the width grows when next reaches it
    const uint32_t clear = codes_.ClearCode;
    const uint32_t first_grow_at = codes_.FirstGrowAt;
    size_t pos = pos_;
    // The previous string, where it was written; none (length 0) after a
    // Clear, when the next code adds nothing.
    size_t prev_start = prev_start_;
    uint32_t prev_length = prev_length_;
    bool reached = false;

    // The add-and-grow rule of lzw::Codes: the entry is the previous string
    // and the index after it. Once the table is full, next stays at
    // kTableSize, the spare slot that nothing reads.
    auto add_and_grow = [&]() GIFSTAGE_HOT_INLINE {
      starts[next] = static_cast<uint32_t>(prev_start);
      lengths[next] = static_cast<uint16_t>(prev_length + 1);
      if (next < kTableSize && ++next == grow_at && width < kMaxCodeSize) {
        ++width;
        grow_at <<= 1;
      }
    };
    // Copies length indices from out[from] to out[pos], from >= length
    // behind pos, kCopyChunk at a time (up to kCopyChunk - 1 bytes past the
    // end are overwritten): a chunk's indices of the string lie behind what
    // it overwrites, so they are already final, and the first chunk is read
    // whole before it is written.
    auto copy = [&](size_t from, uint32_t length) GIFSTAGE_HOT_INLINE {
      CopyChunk chunk;
      std::memcpy(&chunk, out + from, kCopyChunk);
      std::memcpy(out + pos, &chunk, kCopyChunk);
      for (uint32_t i = kCopyChunk; i < length; i += kCopyChunk) {
        std::memcpy(&chunk, out + from + i, kCopyChunk);
        std::memcpy(out + pos + i, &chunk, kCopyChunk);
      }
    };
    for (;;) {
      // One read site, so that the reader stays inline and in registers.
      if (count < width) {
        if (end - p >= static_cast<ptrdiff_t>(sizeof(Word))) {
          Word word;
          std::memcpy(&word, p, sizeof word);
          bits |= word << count;
          p += (kBits - 1 - count) >> 3;
          count |= kBits - 8;
        } else {
          reader_.p_ = p;
          reader_.bits_ = bits;
          reader_.count_ = count;
          const bool more = reader_.Refill(width);
          p = reader_.p_;
          bits = reader_.bits_;
          count = reader_.count_;
          if (!more) {
            stopped = Stop::DataEnd;
            break;
          }
        }
      }
      const uint32_t code = static_cast<uint32_t>(bits) & (grow_at - 1);
      bits >>= width;
      count -= width;

      uint32_t length;
      if (code < clear) {
        // A root: one index, and (but right after a Clear) an entry.
        out[pos] = static_cast<uint8_t>(code);
        if (prev_length != 0) {
          add_and_grow();
        } else if (next >= first_grow_at) {
          ++width;  // lzw::Codes::AddAndGrow's first code after a Clear
          grow_at <<= 1;
        }
        length = 1;
      } else if (code < next && code > clear + 1 && prev_length != 0) {
        // A table code: its string again, then its entry.
        length = lengths[code];
        copy(starts[code], length);
        add_and_grow();
      } else if (code == next && prev_length != 0) {
        // The code not yet in the table: the previous string and its own
        // first index, which is the entry this code adds.
        length = prev_length + 1;
        copy(prev_start, prev_length);
        out[pos + prev_length] = out[prev_start];
        add_and_grow();
      } else if (code == clear) {
        width = codes_.MinCodeSize + 1;
        grow_at = 1u << width;
        next = codes_.EndCode + 1;
        prev_length = 0;
        continue;
      } else {
        // The end code, or a code that names no string.
        stopped = code == clear + 1 ? Stop::EndCode : Stop::NoString;
        break;
      }
      prev_start = pos;
      prev_length = length;
      pos += length;
      if (pos >= until) {
        reached = true;
        break;
      }
    }
    reader_.p_ = p;
    reader_.bits_ = bits;
    reader_.count_ = count;
    codes_.Width = width;
    codes_.Next = next;
    codes_.Limit = grow_at;
    pos_ = pos;
    prev_start_ = prev_start;
    prev_length_ = prev_length;
    return reached;
  }

 private:
  HistoryTable& table_;
  Codes codes_;
  WordBitReader<Word> reader_;
  uint8_t* const out_;
  size_t pos_ = 0;
  size_t prev_start_ = 0;
  uint32_t prev_length_ = 0;
};

}  // namespace lzw
