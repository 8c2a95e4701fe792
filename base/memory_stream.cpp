/*
 * Fills the stream's buffer from disk or memory.
 */
#include "base/memory_stream.h"

#include "base/files.h"

// A read that throws leaves the old bytes in place.
void TMemoryStream::LoadFromFile(const std::string& file_name) { data_ = ReadWholeFile(file_name); }

void TMemoryStream::LoadFromMemory(const uint8_t* data, size_t size) { data_.assign(data, data + size); }
