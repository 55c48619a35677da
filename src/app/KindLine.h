#pragma once

#include <optional>
#include <string>

namespace qv {

class TGameImages;

// Status pane 4 right after opening: "Wil 8位色", "Wis 16位真彩", "Wzl",
// "Pak " (the bit count is told only for the kinds with one per library).
std::string OpenKindLine(const TGameImages& library);

// Status pane 4 for a selected entry of the kinds whose entries carry their
// own pixel format ("Wzl 16位色 压缩:TRUE", "Pak(3) 32位色 压缩:FALSE");
// nothing when the pane keeps its text (Wil, Wis, an unknown format code).
std::optional<std::string> EntryKindLine(TGameImages& library, int entry);

// The text of a per-entry pixel format code 3 … 7 ("8位色" … "32位色"), or
// nothing for an unknown code.
std::optional<std::string> PixelFormatText(int pixelFormat);
// The sprite line of status pane 3 and the grid's tooltips:
// "序号:00012 宽:64 高:48 偏移坐标:-3,7".
std::string SpriteLine(int entry, int width, int height, int x, int y);

}  // namespace qv
