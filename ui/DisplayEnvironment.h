// The environment variables that set Qt's scale factors and font resolution, bounded
// before Qt reads them: an absurd value (zero, negative, not a number, huge) would leave
// every size zero or overflowing, and no window would appear.
#pragma once

#include <QStringList>

// Scale factors outside kMinScale..kMaxScale become 1, a font resolution outside
// kMinFontDpi..kMaxFontDpi is dropped (the screen's own is used); one warning for each
// variable changed is returned. Call before the QApplication is made.
inline constexpr double kMinScale = 0.25;
inline constexpr double kMaxScale = 8;
inline constexpr int kMinFontDpi = 24;
inline constexpr int kMaxFontDpi = 960;
QStringList boundDisplayEnvironment();
