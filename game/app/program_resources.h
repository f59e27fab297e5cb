// The resource files the program ships in its folder's res/, each with the
// dialogs, menus and pictures the program asks it for. Start-up reads them
// before any window and ends when one is missing, broken or lacking.
#pragma once

#include <span>

#include "platform/afx/needed_resources.h"

std::span<const afx::NeededResourceFile> ProgramResourceFiles();
