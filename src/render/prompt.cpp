/*
 * Draws centred prompts and the pressed Done button. A prompt's width is counted without its
 * colour codes, halved and taken from the middle of the line to get the left margin, and the text
 * then goes out through RenderColorText. Values from outside bypass that renderer as glyphs, so
 * code characters in them count towards the width and are shown.
 */
#include "render/prompt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/colours.h"
#include "pc/input.h"
#include "pc/pc.h"
#include "render/render.h"
#include "sound/sound.h"
#include "sound/sound_effects.h"

namespace tarn {
namespace {

// 32 - w/2 rounded half to even (w = 5 gives 30, w = 7 gives 28).
int Margin(int half, int w) { return static_cast<int>(std::nearbyint(half - w / 2.0)); }

}  // namespace

int PromptWidth(std::string_view prompt) {
  static constexpr std::string_view kHidden = "}{!@#%^*\\`~";
  int w = 0;
  for (char c : prompt)
    if (kHidden.find(c) == std::string_view::npos) ++w;
  return w;
}

void ShowPrompt(Pc& pc, std::string_view prompt, int rowOffset) {
  // The whole text goes in as one markup part, so nothing of it is cut.
  ShowPrompt(pc, {PromptPart{std::string(prompt), false}}, rowOffset);
}

void ShowPrompt(Pc& pc, const std::vector<PromptPart>& parts, int rowOffset) {
  constexpr int kPromptCols = 64;
  int markupWidth = 0;
  for (const PromptPart& p : parts)
    if (!p.literal) markupWidth += PromptWidth(p.text);
  // Values get what room the prompt's own text leaves.
  int room = std::max(0, kPromptCols - markupWidth);
  // Views into the text of parts, one for each literal in order; the drawing loop takes them in
  // that same order through next.
  std::vector<std::string_view> shown;
  int w = markupWidth;
  for (const PromptPart& p : parts) {
    if (!p.literal) continue;
    // Earlier values take the room first: beside 40 columns of markup, values of 20 and 10
    // characters show 20 and 4.
    std::string_view v = std::string_view(p.text).substr(0, static_cast<size_t>(room));
    room -= static_cast<int>(v.size());
    w += static_cast<int>(v.size());
    shown.push_back(v);
  }
  int row = 19 + rowOffset;
  Console& con = pc.con;
  con.SetColour(kWhite, kBlack);
  con.Locate(row, 8);
  con.Write(std::string(kPromptCols, ' '));
  con.Put(13);
  con.Locate(row, 8);
  // "}Use {ARROW KEYS }to Select" is 24 wide without its codes, so 32 - 12 = 20 blanks go first.
  // Markup wider than 64 makes the margin negative, and then none do.
  int p = Margin(32, w);
  RenderColorText(pc, std::string(kSgrBold) + std::string(p > 0 ? p : 0, ' '), 0, 0);
  size_t next = 0;
  for (const PromptPart& part : parts) {
    if (!part.literal) {
      RenderColorText(pc, part.text, 0, 0);
      continue;
    }
    const int r = con.Row(), c = con.Col();
    const int n = con.PutGlyphs(r, c, shown[next++]);
    // Sets the cursor behind the n cells of the value, where the next part goes on.
    con.Locate(r, c + n);
  }
  RenderColorText(pc, kSgrBold, 0, 0);
}

void ShowMusicPrompt(Pc& pc, std::string_view prompt) {
  int w = PromptWidth(prompt);
  // Blanks columns 4 to 78 first, so a shorter prompt leaves nothing of a longer one.
  RenderAt(pc, 20, 4, std::string(kSgrBold) + std::string(75, ' '));
  pc.con.Locate(20, 4);
  int p = Margin(36, w);
  std::string text(p > 0 ? p : 0, ' ');
  text.append(prompt);
  text += kSgrBold;
  RenderColorText(pc, text, 0, 0);
}

void PressDoneButton(Pc& pc, Sound& sound, int row, int col) {
  // Without colour there is no pressed look, and the sound and the pause are left out with it.
  if (!pc.ColorMode) return;
  Console& con = pc.con;
  if (pc.MousePresent) HideMouse(pc);
  con.Locate(row, col - 1);
  con.SetColour(kLightBlue, kLightBlue);
  con.Put(' ');
  con.SetColour(kWhite, kLightRed);
  con.Write("  Done  ");
  con.Put(13);
  con.Locate(row + 1, col);
  con.SetColour(kLightBlue, kLightBlue);
  con.Write("         ");
  con.Put(13);
  if (pc.MousePresent) ShowMouse(pc);
  if (!sound.SoundOff) PlaySoundEffect(sound, 9);
  // A key cuts this short and stays queued for the caller's next poll.
  Pause(pc, 1);
  con.SetColour(kWhite, kBlack);
}

}  // namespace tarn
