#pragma once
// The kinds of message box the commands ask the General page for, and the
// buttons that answer them. The values are the window system's own box flags
// and answers, so the page hands them through unchanged (ui/ checks that they
// agree).

namespace tarvik {

inline constexpr unsigned kBoxOk = 0x0;
inline constexpr unsigned kBoxOkCancel = 0x1;
inline constexpr unsigned kBoxYesNo = 0x4;
inline constexpr unsigned kBoxExclamation = 0x30;
inline constexpr unsigned kBoxSecondIsDefault = 0x100;

inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

}  // namespace tarvik
