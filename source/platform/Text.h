#pragma once

#include <string>

namespace platform
{

// The program's texts are Windows-1252 bytes; the toolkits want UTF-8.
std::string Cp1252ToUtf8(const std::string& text);

} // namespace platform
