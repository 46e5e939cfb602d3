/*
 * Keeps one optional log file in the working directory and writes indented, flushed text to it.
 * The constructor runs Open, which closes any earlier file, resets the indent to 0 and opens the
 * sanitised name for writing only when enabled. Every write then puts the current indent in spaces
 * first, and Indent and Unindent move that indent in steps of 4.
 */
#include "runtime/Log.h"

#include <cstdarg>

static const char* const kDefaultLogName = "demoLog.txt";

CLog::CLog(bool logEnabled, const std::string& fileName)
{
    Open(logEnabled, fileName);
}

CLog::~CLog()
{
    if (file)
        std::fclose(file);
}

std::string CLog::SafeFileName(const std::string& fileName)
{
    // The name comes from the settings file; it must not reach outside the
    // working directory or truncate a file elsewhere.
    if (fileName.find_first_of("/\\") != std::string::npos || fileName == "." || fileName == "..")
        return kDefaultLogName;
    return fileName;
}

void CLog::Open(bool logEnabled, const std::string& fileName)
{
    if (file)
    {
        // Reopening first closes the old file; clearing the handle keeps writes off it when the
        // new file is not opened.
        std::fclose(file);
        file = nullptr;
    }
    enabled = logEnabled;
    name = SafeFileName(fileName);
    indent = 0;
    // An empty name leaves file null, so every write does nothing even while enabled.
    if (enabled && !name.empty())
        file = std::fopen(name.c_str(), "w");
}

void CLog::WriteIndent()
{
    for (int32_t i = 0; i < indent; i++)
        std::fputc(' ', file);
}

// Every text is flushed at once so a crash or a kill loses no line.

void CLog::Write(const char* format, ...)
{
    if (!enabled || !file || !format)
        return;
    // The indent goes only before the start of the text, so the later lines of a multi-line text
    // are not indented.
    WriteIndent();
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fflush(file);
}

void CLog::WriteLine(const char* format, ...)
{
    if (!enabled || !file || !format)
        return;
    WriteIndent();
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    std::fflush(file);
}

void CLog::Write(const std::string& text)
{
    if (!enabled || !file)
        return;
    WriteIndent();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

void CLog::WriteLine(const std::string& text)
{
    if (!enabled || !file)
        return;
    WriteIndent();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

void CLog::Indent()
{
    indent += 4;
}

void CLog::Unindent()
{
    indent = indent > 4 ? indent - 4 : 0;
}

void CLog::Close()
{
    if (!enabled || !file)
        return;
    std::fclose(file);
    file = nullptr;
}
