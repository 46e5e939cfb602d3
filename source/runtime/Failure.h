#pragma once

#include <string>

// The text of the exception being handled; call it only inside a catch
// block. A thrown string is its own text (also when empty), a standard
// library exception is named by its kind, and anything else is said to have
// no message, so that no failure reaches the log without a word.
std::string CurrentFailureText();

class CLog;

// The reason under a failing step's log line, framed as the script step
// frames its message; an empty reason reads "Unknown cause".
void WriteReason(CLog& log, const std::string& reason);
