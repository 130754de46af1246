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

// Renderer colour codes (ANSI order: 30 black, 31 red, ... 37 grey; 1 bright, 5 blink).
constexpr std::string_view kSgrReset = "\x1b[0m";
constexpr std::string_view kSgrBold = "\x1b[0;1m";
constexpr std::string_view kSgrBlinkWhiteOnRed = "\x1b[0;1;5;37;41m";
constexpr std::string_view kSgrGreyOnRed = "\x1b[0;37;41m";
constexpr std::string_view kSgrWhiteOnRed = "\x1b[0;1;37;41m";
constexpr std::string_view kSgrBlinkWhiteOnGreen = "\x1b[0;1;5;37;42m";
constexpr std::string_view kSgrYellowOnRed = "\x1b[1;33;41m";
constexpr std::string_view kSgrBlinkYellowOnRed = "\x1b[5;1;33;41m";

}  // namespace tarn
