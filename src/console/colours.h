#pragma once
// The PC's sixteen text colours by name (foregrounds 16-31 blink), and the
// SGR texts the renderer takes for the looks the screens share.
#include <string_view>

namespace tarn {

enum PcColour : int {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

// The PC colour of each ANSI colour number (SGR 30-37 and 40-47, less 30 or 40).
inline constexpr int kAnsiToPc[8] = {kBlack, kRed, kGreen, kBrown, kBlue, kMagenta, kCyan, kLightGrey};

// Renderer colour codes (ANSI order: 30 black, 31 red, 32 green, 33 yellow,
// 36 cyan, 37 grey; 40-47 the same as backgrounds; 1 bright, 5 blink).
constexpr std::string_view kSgrReset = "\x1b[0m";
constexpr std::string_view kSgrBold = "\x1b[0;1m";
constexpr std::string_view kSgrBrightWhite = "\x1b[0;1;37m";
constexpr std::string_view kSgrBrightYellow = "\x1b[0;1;33m";
constexpr std::string_view kSgrBlackOnGrey = "\x1b[0;30;47m";
constexpr std::string_view kSgrBlinkOnGrey = "\x1b[0;1;5;47m";
constexpr std::string_view kSgrWhiteOnBlack = "\x1b[0;1;37;40m";
constexpr std::string_view kSgrWhiteOnGreen = "\x1b[0;1;37;42m";
constexpr std::string_view kSgrBlinkWhiteOnGreen = "\x1b[0;1;5;37;42m";
constexpr std::string_view kSgrGreyOnRed = "\x1b[0;37;41m";
constexpr std::string_view kSgrWhiteOnRed = "\x1b[0;1;37;41m";
constexpr std::string_view kSgrBlinkWhiteOnRed = "\x1b[0;1;5;37;41m";
constexpr std::string_view kSgrYellowOnCyan = "\x1b[0;1;33;46m";
constexpr std::string_view kSgrBlinkWhiteOnCyan = "\x1b[0;1;5;37;46m";
// Added to the colours in force (no reset first).
constexpr std::string_view kSgrAddYellowOnRed = "\x1b[1;33;41m";
constexpr std::string_view kSgrAddBlinkYellowOnRed = "\x1b[5;1;33;41m";
constexpr std::string_view kSgrAddWhiteOnGreen = "\x1b[1;42;37m";
constexpr std::string_view kSgrAddWhiteOnRed = "\x1b[1;41;37m";

}  // namespace tarn
