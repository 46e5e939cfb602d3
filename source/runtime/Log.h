#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The optional text log of a run. When disabled every operation does
// nothing, so callers never test the switch. Formats are printf-style and
// always our own literals: text that comes from data (names from scripts)
// goes through the std::string overloads or a "%s" argument.
class CLog
{
public:
    CLog(bool enabled, const std::string& fileName);
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    void Open(bool enabled, const std::string& fileName);
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Write(const std::string& text);
    void WriteLine(const std::string& text);
    void Indent();
    void Unindent();
    void Close();

    // A plain name in the working directory; anything with a path part
    // falls back to the default name.
    static std::string SafeFileName(const std::string& fileName);

    FILE* file = nullptr;
    bool enabled = false;
    std::string name;
    int32_t indent = 0;

private:
    void WriteIndent();
};
