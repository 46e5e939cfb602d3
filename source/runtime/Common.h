#pragma once

// The three strings every part of the player agrees on.
static const char* const kCaptionPrefix = "Quorvane :: ";
static const char* const kSettingsPath = "data/settings.txt";
static const char* const kArchiveName = "data.rar";
