#pragma once

#include <string>

namespace platform
{

// Reads the whole member `memberName` of the RAR archive (2.x to 4.x, normal
// or solid) at `archivePath` into a new malloc buffer and sets `size` to its
// length. The member name uses "/" separators and matches exactly, letter case
// included. A missing member, a member larger than INT_MAX, an encrypted or
// damaged one, or an unreadable archive give null and a size of 0. An empty
// member gives a non-null buffer. The caller frees the buffer with free().
void* ReadArchiveMember(const std::string& archivePath, const std::string& memberName, int& size);

} // namespace platform
