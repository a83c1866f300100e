#pragma once
// Where the user clicks, from the layouts' geometry (client coordinates of each frame).

namespace frametest {

// Points of the main frame's client area where the user clicks (from its layout).
inline constexpr int kInstallX = 165 + 210 / 2, kInstallY = 315 + 42 / 2;
inline constexpr int kAgreeX = 30 + 8, kAgreeY = 322 + 10;
inline constexpr int kCloseX = 489 + 15, kCloseY = 22 + 15;
inline constexpr int kMinimiseX = 426 + 15, kMinimiseY = 22 + 15;
// Points of the message frame (close confirmation) and the error frame's button.
inline constexpr int kConfirmOkX = 18 + 154 / 2, kConfirmOkY = 170 + 47 / 2;
inline constexpr int kConfirmCancelX = 180 + 154 / 2, kConfirmCancelY = 170 + 47 / 2;
inline constexpr int kErrorButtonX = 90 + 172 / 2, kErrorButtonY = 172 + 47 / 2;

} // namespace frametest
