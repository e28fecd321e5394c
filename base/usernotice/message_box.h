#pragma once
#include <string>

// Program-wide message boxes over the game window. Formats and texts are
// Shift-JIS; formatting is bounded to 16383 bytes and longer text is cut.
bool ShowErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));  // always false
int ShowConfirmMessage(const char* format, ...) __attribute__((format(printf, 1, 2))); // IDOK or IDCANCEL
int ShowInfoMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));    // IDOK

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

namespace usernotice {
// Caption of every box (the game name, Shift-JIS); empty until set.
void SetMessageCaption(const char* caption);
std::string GetMessageCaption();
// Owner window of the boxes (a platform window handle); null before the game window exists.
void SetMessageOwner(void* window);
} // namespace usernotice
