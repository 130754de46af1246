#pragma once
// The prompt line of the settings screens, the welcome's prompt row and the
// pressed look of a Done button.
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct Pc;
struct Sound;

// Visible width of a prompt: every character of "}{!@#%^*\`~" is left out.
int PromptWidth(std::string_view prompt);
// The prompt line is row 19, or rowOffset rows below it.
void ShowPrompt(Pc& pc, std::string_view prompt, int rowOffset = 0);

// A prompt joined from the program's own ColorText and values from a file or
// from typing; a literal part is shown as glyphs, never read as markup, and
// is cut where it would run out of the prompt line.
struct PromptPart {
  std::string text;
  bool literal = false;
};
void ShowPrompt(Pc& pc, const std::vector<PromptPart>& parts, int rowOffset = 0);
void ShowMusicPrompt(Pc& pc, std::string_view prompt);
// Effect 9 plays with it unless SoundOff.
void PressDoneButton(Pc& pc, Sound& sound, int row, int col);

}  // namespace tarn
