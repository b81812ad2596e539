// Design geometry of frmMain's controls and of both windows' client areas, in twips
// (ui/Twips.h turns them into pixels). Here rather than with either window, because the
// control builder, the window pair and the information window all read it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace Design {
inline constexpr QSize mainClient{6855, 4605};
inline constexpr QRect combo1{5160, 817, 1575, 300};
inline constexpr QRect picToolbar{3840, 840, 1215, 255};
inline constexpr QRect picMain{0, 1200, 7455, 4815};
inline constexpr QRect command1{6000, 120, 255, 255};
inline constexpr QRect command2{6240, 120, 255, 255};
inline constexpr QPoint label1{960, 360};
inline constexpr QPoint label2{990, 390};
inline constexpr QRect image1{120, 120, 720, 720};
inline constexpr int image2Size = 240; // each toolbar picture, side by side from left 0
inline constexpr int margin = 120;     // gap right of Combo1 and between it and the toolbar
inline constexpr QSize infoClient{3555, 5970};
} // namespace Design
