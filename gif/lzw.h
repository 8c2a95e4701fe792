// LZW as GIF uses it, apart from any file or control: the table's sizes, the
// rule by which codes add entries and grow wider, the bit reader, the two
// string tables and a decoder from code bytes to an index sink. The frame's
// two decoding paths (lzw_decoder.cpp, lzw_fast.cpp) are built from these
// pieces; see README.md beside this file for the fast path's chunked strings.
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
#include <memory>
#include <span>

namespace lzw {

constexpr uint32_t kTableSize = 4096;
constexpr uint32_t kMaxCodeSize = 12;
// Larger minimum code sizes put the first free code beyond the table.
constexpr uint32_t kMaxMinCodeSize = 11;
// The previous code after a Clear: there is none, and the next code adds
// nothing.
constexpr uint32_t kNoCode = kTableSize;

// How a frame decodes: the fast path (chunked strings, a wide bit buffer,
// runs written into the row) or the straightforward one (a code at a time
// through the byte-wise reader, an index at a time through PutPixel). Both
// give the same result; the straightforward one is the reference the fast
// one is checked against.
enum class Path { Fast, Straightforward };

// The code width and the table's fill, and the rule that changes them.
struct Codes {
  // min_code_size is at most kMaxMinCodeSize.
  explicit Codes(uint32_t min_code_size)
      : MinCodeSize(min_code_size), ClearCode(1u << min_code_size), EndCode(ClearCode + 1),
        Width(min_code_size + 1) {}

  const uint32_t MinCodeSize;
  const uint32_t ClearCode;
  const uint32_t EndCode;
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
    }
    Old = code;
  }
};

// Codes least significant bit first from a run of bytes, through a 64-bit
// buffer refilled 8 bytes at a time where 8 are left.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : start_(data), p_(data), end_(data + size) {}
  // The next code of n bits, or none (false) when the data end first; then
  // the partial code's bits count as consumed.
  bool Read(unsigned n, uint32_t& code) {
    if (count_ < n) {
      Refill();
      if (count_ < n) {
        p_ = end_;
        bits_ = 0;
        count_ = 0;
        return false;
      }
    }
    code = static_cast<uint32_t>(bits_) & ((1u << n) - 1);
    bits_ >>= n;
    count_ -= n;
    return true;
  }
  size_t BitsConsumed() const { return static_cast<size_t>(p_ - start_) * 8 - count_; }

 private:
  void Refill() {
    if (end_ - p_ >= 8) {
      uint64_t word;
      std::memcpy(&word, p_, 8);  // little-endian hosts only, like the file format
      bits_ |= word << count_;
      p_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56 && p_ < end_) {
      bits_ |= static_cast<uint64_t>(*p_++) << count_;
      count_ += 8;
    }
  }
  const uint8_t* start_;
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
};

// The straightforward path's table: each code's string is its prefix's
// string followed by its suffix. Its length is kept so that the string can be
// written out from its end without recursion, and its first index so that
// the entry a code adds is known before its string is written.
struct StringTable {
  uint16_t Prefix[kTableSize + 1];
  uint8_t Suffix[kTableSize + 1];
  uint8_t FirstIndex[kTableSize + 1];
  uint16_t Length[kTableSize + 1];
  uint8_t Scratch[kTableSize];

  void SetRoots(uint32_t clear_code) {
    for (uint32_t c = 0; c < clear_code; ++c) {
      Suffix[c] = FirstIndex[c] = static_cast<uint8_t>(c);
      Length[c] = 1;
    }
  }
  // Entry slot: the string of old followed by suffix.
  void Add(uint32_t slot, uint32_t old, uint8_t suffix) {
    Prefix[slot] = static_cast<uint16_t>(old);
    Suffix[slot] = suffix;
    FirstIndex[slot] = FirstIndex[old];
    Length[slot] = static_cast<uint16_t>(Length[old] + 1);
  }
  uint8_t First(uint32_t code) const { return FirstIndex[code]; }
  // Puts the string of code into sink, first index to last.
  template <class Sink>
  void Write(uint32_t code, Sink& sink) {
    const uint32_t length = Length[code];
    for (uint32_t i = length; i-- > 1;) {
      Scratch[i] = Suffix[code];
      code = Prefix[code];
    }
    Scratch[0] = static_cast<uint8_t>(code);
    for (uint32_t i = 0; i < length; ++i) sink.Put(Scratch[i]);
  }
};

// Room a string takes when written in chunks of 8: its length rounded up.
constexpr int32_t ChunkedLength(int32_t length) { return (length + 7) & ~7; }

// The fast path's table. A code's string is kept in chunks of 8 indices so
// that it is written 8 at a time: Tail holds the indices past the string's
// anchor, the longest prefix whose length is a multiple of 8 (1 to 8
// indices, first lowest); the anchor holds the 8 before those in its own
// Tail, and so on down.
struct ChunkedTable {
  struct Entry {
    uint64_t Tail;
    uint16_t Anchor;
    uint16_t Length;
    uint8_t First;
  };
  static_assert(sizeof(Entry) == 16);

  Entry E[kTableSize + 1];
  uint8_t Scratch[kTableSize + 8];

  void SetRoots(uint32_t clear_code) {
    for (uint32_t c = 0; c < clear_code; ++c) E[c] = Entry{c & 0xFF, 0, 1, static_cast<uint8_t>(c)};
  }
  // Entry slot: the string of old followed by suffix.
  void Add(uint32_t slot, uint32_t old, uint8_t suffix) {
    const Entry o = E[old];
    const uint32_t in_tail = o.Length & 7u;
    Entry& e = E[slot];
    e.Tail = in_tail == 0 ? suffix : o.Tail | uint64_t{suffix} << (8 * in_tail);
    e.Anchor = in_tail == 0 ? static_cast<uint16_t>(old) : o.Anchor;
    e.Length = static_cast<uint16_t>(o.Length + 1);
    e.First = o.First;
  }
  uint8_t First(uint32_t code) const { return E[code].First; }
  // Writes the string of code at out, 8 indices at a time from its end
  // backwards; out must have room for ChunkedLength of it. Bytes past the
  // string's end are overwritten.
  void WriteChunks(uint32_t code, uint8_t* out) const {
    int32_t at = (E[code].Length - 1) & ~7;
    for (;;) {
      std::memcpy(out + at, &E[code].Tail, 8);
      if (at == 0) return;
      code = E[code].Anchor;
      at -= 8;
    }
  }
  template <class Sink>
  void Write(uint32_t code, Sink& sink) {
    WriteChunks(code, Scratch);
    for (uint32_t i = 0; i < E[code].Length; ++i) sink.Put(Scratch[i]);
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

// Decodes codes from read into sink through table: the loop both the
// straightforward path and Decode run. read(width, code) gives the next code
// or false at the end of the data. The sink takes the indices, in order,
// through Put(uint8_t); its Done() is asked before each code, the first
// Clear's included, and true ends decoding there, as a frame does once its
// last row is complete.
template <class Table, class Source, class Sink>
Stop DecodeCodes(uint32_t min_code_size, Table& table, Source&& read, Sink&& sink) {
  if (min_code_size > kMaxMinCodeSize) return Stop::MinCodeSizeTooLarge;
  Codes codes(min_code_size);
  table.SetRoots(codes.ClearCode);
  uint32_t code = 0;
  if (!read(codes.Width, code) || code != codes.ClearCode) return Stop::FirstCodeNotClear;
  for (;;) {
    if (code == codes.EndCode) return Stop::EndCode;
    if (sink.Done()) return Stop::SinkDone;
    if (code == codes.ClearCode) {
      codes.Clear();
    } else {
      if (codes.NamesNoString(code)) return Stop::NoString;
      codes.AddAndGrow(table, code);
      table.Write(code, sink);
    }
    if (!read(codes.Width, code)) return Stop::DataEnd;
  }
}

struct Result {
  Stop Stopped;
  size_t BitsRead;  // a dropped partial code's included
};

// Decodes a code stream (the image data with its sub-blocks joined) into
// sink, through the given path's string table; both read with BitReader.
template <class Sink>
Result Decode(uint32_t min_code_size, std::span<const uint8_t> data, Sink&& sink, Path path = Path::Fast) {
  BitReader reader(data.data(), data.size());
  auto read = [&reader](uint32_t width, uint32_t& code) { return reader.Read(width, code); };
  Stop stop;
  if (path == Path::Fast) {
    auto table = std::make_unique<ChunkedTable>();
    stop = DecodeCodes(min_code_size, *table, read, sink);
  } else {
    auto table = std::make_unique<StringTable>();
    stop = DecodeCodes(min_code_size, *table, read, sink);
  }
  return {stop, reader.BitsConsumed()};
}

}  // namespace lzw
